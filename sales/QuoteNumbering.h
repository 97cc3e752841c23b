#pragma once

namespace db {
class DataSet;
class StoredProc;
} // namespace db

// Quote numbers stay unique when several workstations save new quotes at
// once: the database refuses a number already taken (NUMERO is unique), and
// the header then takes the next free number.
namespace sales {

// Posts a header being inserted. When another workstation has taken its
// number in the meantime (saved, or being saved), the header takes the next
// free one from `nextNumber` (PROSSIMO_NUMERO_PREV) and posts again.
void postNewQuoteHeader(db::DataSet &header, db::StoredProc &nextNumber);

// Advances the quote counter (AGGIORNA_ULTIMO_NUMERO_PREV) after a new
// header was saved; while another workstation holds the counter for its own
// advance it tries again for a few seconds.
void advanceQuoteCounter(db::StoredProc &advance);

} // namespace sales
