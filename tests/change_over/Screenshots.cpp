// Pictures of the change-over and of the tyre-set editor with a realistic
// set, for a person to look at. Runs only when ROVENZIA_SCREENSHOTS names the
// folder to write them into.
#include "tests/tyre_sets/TyreFixture.h"

#include "customers/CambioGommeU.h"
#include "customers/DettaglioTrenoGommeU.h"
#include "tests/support/Screenshots.h"

#include <QTabWidget>

namespace {

using ChangeOverScreenshots = testsupport::ScreenshotFixture<TyreTest>;

} // namespace

TEST_F(ChangeOverScreenshots, TheWindowsWithARealisticSet)
{
    const QString plate = u"AB123CD"_s;
    Set s;
    s.plate = plate;
    s.tyreType = u"EST"_s;
    s.mounted = u"S"_s;
    s.depth = 5.5;
    s.note = u"Leggera usura sulla spalla interna"_s;
    const int summer = addSet(s);
    testDb.exec(u"update GOMME set BATTI_SX_POST = 2.5 where ID_TRENO_GOMMA = %1"_s.arg(summer));
    const int winter = stored(plate, u"INV"_s);
    testDb.exec(u"insert into CAMBIO_GOMME (ID_TRENO_GOMMA, TARGA, DATA_MONTAGGIO, SMALTITE)"
                " values (:id, :targa, '2026-04-10 09:30:00', 'N')"_s,
                {{u"id"_s, summer}, {u"targa"_s, plate}});
    Set f;
    f.tyreType = u"INV"_s;
    f.stock = u"S"_s;
    addSet(f);

    TfrmCambioGomme change(context());
    change.show();
    change.ImpostaTarga(plate);
    part<QTabWidget>(change, u"pcCambioGomme"_s)->setCurrentWidget(part<QWidget>(change, u"tsGommeCompatibili"_s));
    EXPECT_TRUE(testsupport::savePicture(change, m_folder, u"cambio_gomme"_s));

    TfrmDettaglioTrenoGomme editor(context());
    editor.CaricaTreno(winter);
    editor.show();
    EXPECT_TRUE(testsupport::savePicture(editor, m_folder, u"dettaglio_treno_gomme"_s));
}
