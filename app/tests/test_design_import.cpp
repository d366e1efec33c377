// The design import dialog: what its fields ask the importer for, refusals of
// pads typed wrongly, and the summary shown after an import of a demo board.
#include "app/design_import.h"
#include "app/dialog_folder.h"
#include "core/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace ivora;

TEST(DesignImport, DialogFieldsMakeTheRequest) {
    DialogFolder folder("/tmp");
    const QString demo = "/usr/share/kicad/demos/pic_programmer/pic_programmer.kicad_pcb";
    DesignImportDialog dialog(demo, folder);
    design::ImportRequest request = dialog.request();
    EXPECT_EQ(request.design_path, demo.toStdString());
    EXPECT_FALSE(request.netlist_path || request.photo_path || request.options.side);
    EXPECT_FALSE(request.options.one_pin_per_net);
    const design::ImportedPlan drawn = design::import_plan(request);
    EXPECT_EQ(import_summary(drawn).toStdString(),
              "Элементов 57, точек 236, цепей 111.\nОбход: 1451 мм (в порядке проекта 2969 мм).");

    dialog.side_box()->setCurrentIndex(2);
    dialog.one_per_net_box()->setChecked(true);
    dialog.photo_field()->setText("/tmp/photo.png");
    dialog.pads_field()->setText("U1.1=10,20;  U2.3=30.5,40 J1.1=1,2");
    request = dialog.request();
    EXPECT_EQ(request.options.side, design::Side::bottom);
    EXPECT_TRUE(request.options.one_pin_per_net);
    EXPECT_EQ(request.photo_path, "/tmp/photo.png");
    ASSERT_EQ(request.pads_on_photo.size(), 3u);
    EXPECT_EQ(request.pads_on_photo[1].designator, "U2");
    EXPECT_EQ(request.pads_on_photo[1].pad, "3");
    EXPECT_EQ(request.pads_on_photo[1].pixel, (Point{30.5, 40}));

    dialog.pads_field()->setText("U1.1=10,20");
    EXPECT_THROW(dialog.request(), ValueError);  // one pad is not enough for a photo
    dialog.pads_field()->setText("U1.1=10,20 U2=3,4");
    EXPECT_THROW(dialog.request(), ValueError);
}
