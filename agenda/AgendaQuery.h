#pragma once

#include <QString>
#include <QStringList>

// The agenda's SQL: the appointments table, the customer and vehicles of the
// current appointment, the editor's customer list and the key procedure.
// Every value is a bound parameter.
namespace agenda {

// Every column of AGD_EVENTS, in the table's order.
const QStringList &eventColumns();

// The appointments, whole and in key order.
QString eventsSql();
// Written back to AGD_EVENTS by its key ID.
inline constexpr const char *eventsTable = "AGD_EVENTS";
// The sizes AGD_EVENTS keeps for the customer's name and the plate.
inline constexpr int companyNameSize = 60;
inline constexpr int plateSize = 15;
// Gives a fresh appointment key in its output ID.
inline constexpr const char *nextEventIdProcedure = "AGGIORNA_ULTIMO_NUMERO_EVENT";

// The appointment's customer (parameter :IDCLIENTE).
QString customerSql();
// The customer's vehicles with the depot locations of each vehicle's mounted
// set (parameter :IDCLIENTE); a vehicle with two mounted sets is listed twice.
QString vehiclesSql();
// Every customer's code and company name, by company name.
QString customerListSql();

} // namespace agenda
