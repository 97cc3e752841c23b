/*
 * Builds the SQL text of the certificate, company and label queries as plain strings. Inputs are
 * named :targa, :flgMontate and :idTreno for callers to bind, so no value is spliced into the
 * text. Multi-line queries are assembled from a QStringList joined by a line break.
 */
#include "printing/PrintQuery.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace printing {

QString certificateTyresSql()
{
    // The two dates come from correlated subqueries rather than a join, so a set's change history
    // adds no rows. The lookups are left outer joins, so a set whose codes match no lookup row
    // still appears, with those columns null.
    return QStringList{
        u"select C.RAGIONE_SOCIALE, C.NOME, C.CELLULARE, C.EMAIL,"_s,
        u"V.TARGA, V.MARCA as MARCA_VEICOLO, V.MODELLO,"_s,
        u"G.ID_TRENO_GOMMA, G.FLG_MONTATE,"_s,
        u"T.DESCRIZIONE as TIPO_GOMME, M.DESCRIZIONE as MARCA,"_s,
        u"L.VALORE as LARGHEZZA, A.VALORE as ALTEZZA, R.VALORE as RAGGIO, G.COD_CATEGORIA,"_s,
        u"G.BATTI_SX_ANT, G.BATTI_SX_POST, G.BATTI_DX_ANT, G.BATTI_DX_POST,"_s,
        u"G.FLG_COMPLETE,"_s,
        u"(select max(CG1.DATA_SMONTAGGIO) from CAMBIO_GOMME CG1 where CG1.ID_TRENO_GOMMA = G.ID_TRENO_GOMMA) as DATA_SMONTAGGIO,"_s,
        u"(select max(CG2.DATA_MONTAGGIO) from CAMBIO_GOMME CG2 where CG2.ID_TRENO_GOMMA = G.ID_TRENO_GOMMA) as DATA_MONTAGGIO"_s,
        u"from GOMME G"_s,
        u"left outer join VEICOLI V on(V.TARGA = G.TARGA)"_s,
        u"left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s,
        u"left outer join TIPI_GOMME T on(T.COD_TIPO_GOMME = G.COD_TIPO_GOMME)"_s,
        u"left outer join MARCHE M on(M.COD_MARCA = G.COD_MARCA)"_s,
        u"left outer join ALTEZZA A on(A.COD_ALTEZZA = G.COD_ALTEZZA)"_s,
        u"left outer join LARGHEZZA L on(L.COD_LARGHEZZA = G.COD_LARGHEZZA)"_s,
        u"left outer join RAGGIO R on(R.COD_RAGGIO = G.COD_RAGGIO)"_s,
        u"where G.DATA_SMALTIMENTO is null"_s,
        u"and G.TARGA = :targa"_s,
        u"and G.FLG_MONTATE = :flgMontate"_s,
    }
        .join(u'\n');
}

QString certificateVehicleSql()
{
    // The customer join is left outer, so a vehicle without a customer still yields its row, with
    // the customer columns null.
    return QStringList{
        u"select C.RAGIONE_SOCIALE, C.NOME, C.CELLULARE, C.EMAIL,"_s,
        u"V.TARGA, V.MARCA as MARCA_VEICOLO, V.MODELLO"_s,
        u"from VEICOLI V"_s,
        u"left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s,
        u"where V.TARGA = :targa"_s,
    }
        .join(u'\n');
}

QString companySql()
{
    // Ordered by ID so the first row after open is the same each time.
    return u"select RAGSOC, INDIRIZZO, CAP, LOCALITA, PROV, TELEFONO, FAX, EMAIL, SITOWEB, "
           u"LOGOAZIENDA from CONFIG order by ID"_s;
}

QString stockLabelSql()
{
    // The removal-date subquery also requires the movement's plate to match the set's current
    // plate. COALESCE counts a null SMALTITE as 'N', so unflagged movements are kept. The parts
    // are joined with CR LF rather than LF.
    return QStringList{
        u"select G.* , M.DESCRIZIONE as DESCR_MARCA, C.RAGIONE_SOCIALE, C.NOME, V.MARCA as MARCA_VEICOLO, V.MODELLO as MODELLO_VEICOLO,"_s,
        u"(select max(CG.DATA_SMONTAGGIO) from CAMBIO_GOMME CG"_s,
        u"where CG.ID_TRENO_GOMMA = G.ID_TRENO_GOMMA and CG.TARGA = G.TARGA and COALESCE(CG.SMALTITE, 'N') = 'N') as DATA_SMONTAGGIO"_s,
        u"from GOMME G"_s,
        u"left outer join MARCHE M on(M.COD_MARCA = G.COD_MARCA)"_s,
        u"left outer join VEICOLI V on(V.TARGA = G.TARGA)"_s,
        u"left outer join CLIENTI C on(C.CODICE_CLIENTE = V.CODICE_CLIENTE)"_s,
        u"where G.ID_TRENO_GOMMA = :idTreno"_s,
    }
        .join(u"\r\n"_s);
}

} // namespace printing
