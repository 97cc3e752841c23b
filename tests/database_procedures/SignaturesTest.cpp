// The parameters every window relies on, by name, as the database declares them.

#include "ProcedureTest.h"

namespace {

// A procedure name with the parameter names the callers expect.
struct Signature
{
    const char *procedure;
    // The names are joined by ',' with no spaces, to match what parameters() returns. An empty
    // string means no parameters.
    const char *inputs; // in order, comma-separated
    const char *outputs;
};

// Readable case names in test listings.
void PrintTo(const Signature &c, std::ostream *os)
{
    *os << c.procedure;
}

const Signature signatures[] = {
    {"PROSSIMO_CODICE_CLIENTE", "", "CODCLI"},
    {"AGGIORNA_ULTIMO_CODICE", "", "CODCLI"},
    {"ELIMINA_VEICOLO", "TARGA", ""},
    {"ELIMINA_GOMME", "IDTRENO", ""},
    {"CAMBIA_GOMME", "TARGA,IDTRENOMONTATE,IDTRENOSTOCK", ""},
    {"ASSOCIA_GOMME_DA_STOCK", "TARGA,IDTRENO", ""},
    {"SMALTISCI_GOMME", "IDTRENO", ""},
    {"SPOSTA_GOMME_IN_USATO", "IDTRENO", ""},
    {"PROSSIMO_NUMERO_PREV", "", "NUMERO"},
    {"AGGIORNA_ULTIMO_NUMERO_PREV", "", ""},
    {"ELIMINA_PREVENTIVO", "IDPREVENTIVO", ""},
    {"ELIMINA_ARTICOLO_MAGAZZINO", "IDMAGAZZINO", ""},
    {"AGGIORNA_ULTIMO_NUMERO_EVENT", "", "ID"},
};

class Signatures : public ProcedureTest, public ::testing::WithParamInterface<Signature>
{
protected:
    // Reads the Firebird catalog. Type 0 lists input parameters and type 1 lists output
    // parameters, ordered by declared position. The trim strips the padding of the catalog's name
    // column.
    QString parameters(int type)
    {
        db::DataSet ds(database());
        ds.setSql(u"select trim(RDB$PARAMETER_NAME) as NAME from RDB$PROCEDURE_PARAMETERS "
                  "where RDB$PROCEDURE_NAME = :P and RDB$PARAMETER_TYPE = :T order by RDB$PARAMETER_NUMBER"_s);
        ds.setParam(u"P"_s, QString::fromLatin1(GetParam().procedure));
        ds.setParam(u"T"_s, type);
        ds.open();
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next())
            names << ds[u"NAME"_s].asString();
        // For example, CAMBIA_GOMME gives "TARGA,IDTRENOMONTATE,IDTRENOSTOCK", and a procedure
        // without parameters of that type gives "".
        return names.join(u',');
    }
};

TEST_P(Signatures, ParametersAreNamedAsTheCallersUseThem)
{
    // The procedure must exist before its parameters are compared; a missing one would otherwise
    // show only as empty lists.
    EXPECT_EQ(count(u"select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P"_s,
                    {{u"P"_s, QString::fromLatin1(GetParam().procedure)}}),
              1);
    EXPECT_EQ(parameters(0), QString::fromLatin1(GetParam().inputs));
    EXPECT_EQ(parameters(1), QString::fromLatin1(GetParam().outputs));
}

INSTANTIATE_TEST_SUITE_P(Procedures, Signatures, ::testing::ValuesIn(signatures),
                         [](const ::testing::TestParamInfo<Signature> &info) {
                             return std::string(info.param.procedure);
                         });

} // namespace
