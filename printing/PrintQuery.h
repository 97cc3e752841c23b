#pragma once

#include <QString>

// The SQL behind the printed documents and labels; every value is a bound
// parameter.
namespace printing {

// The custody certificate's sets of a plate (:targa) in one mounted state
// (:flgMontate), not disposed of, with the customer, the vehicle, the
// descriptions of type and brand, the size values and the latest mounting
// and removal dates.
QString certificateTyresSql();
// The certificate's vehicle (:targa) with its customer, whichever set is
// mounted or none.
QString certificateVehicleSql();
// The company row the certificate's header shows (the first one).
QString companySql();
// The label query: one row with every column of the set (:idTreno), the
// brand's description, the customer, the vehicle and the set's latest removal
// date from its plate, leaving out movements marked as disposed.
QString stockLabelSql();

} // namespace printing
