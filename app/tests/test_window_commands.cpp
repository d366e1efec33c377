// Every operator command that can fail ends in one warning box that says what
// failed, and leaves the window, the plan, the board file and the measurers as
// they were: one table of commands and the failures the operator can cause.
#include "window_fixture.h"

#include "fake_dialogs.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

class WindowCommands : public WindowTest {
protected:
    void SetUp() override {
        measurer = scripted();
        build({measurer});
        finish_and_wait({measurer.get()});
        // A saved board of two pins with references, the state every command must keep.
        action("writing_mode_action")->trigger();
        action("save_point_action")->trigger();
        action("new_point_action")->trigger();
        action("save_point_action")->trigger();
        fake.file_names = {directory.filePath("kept.uzf")};
        action("save_as_file_action")->trigger();
        ASSERT_EQ(window->current_file_path(), directory.filePath("kept.uzf"));
        fake.shown.clear();
    }

    QString missing(const QString& name) const { return directory.filePath("missing/" + name); }
    // A path below a plain file: no folder can be made there.
    QString blocked(const QString& name) const {
        QFile plain(directory.filePath("plain_file"));
        EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
        return plain.fileName() + "/" + name;
    }

    FakeDialogs fake;
    QTemporaryDir directory;
    std::shared_ptr<ScriptedMeasurer> measurer;
};

TEST_F(WindowCommands, FailureShowsAWarningAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> run;
        QString text;
    };
    const auto trigger = [this](const char* name) { return [this, name] { action(name)->trigger(); }; };
    const auto lost_device = [this](const std::function<void()>& command) {
        return [this, command] {
            measurer->broken = true;
            measurer->reconnect_result = false;
            command();
        };
    };
    const std::vector<Case> cases = {
        {"new board into a missing folder",
         [&] {
             fake.file_names = {missing("board.uzf")};
             trigger("new_file_action")();
         },
         "Не удалось создать файл платы. Выберите другую папку или имя файла."},
        {"open a file that is no board",
         [&] {
             QFile file(directory.filePath("bad.json"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("{\"not\": \"a board\"}");
             file.close();
             fake.file_names = {file.fileName()};
             trigger("open_file_action")();
         },
         "Не удалось открыть файл платы: файл повреждён или это не файл платы. Выберите файл .uzf или .json."},
        {"save the board into a missing folder",
         [&] {
             fake.file_names = {missing("board.uzf")};
             trigger("save_as_file_action")();
         },
         "Не удалось сохранить файл платы. Выберите другую папку или имя файла."},
        {"open the device configuration as a settings file",
         [this] {
             fake.file_names = {QDir::current().filePath("cur.ini")};
             click_settings_button("load_settings_push_button");
         },
         "Не удалось открыть файл настроек. Выберите файл настроек (.ini), сохранённый программой."},
        {"save settings where no folder can be made",
         [this] {
             fake.file_names = {blocked("settings.ini")};
             click_settings_button("save_settings_push_button");
         },
         "Не удалось сохранить файл настроек. Выберите другую папку или имя файла."},
        {"apply settings without device",
         [&] {
             Settings settings;
             settings.set_measurement_settings(MeasurementSettings(100000, 4750, 3.3, 1000));
             settings.export_(nullptr, directory.filePath("loaded.ini"));
             fake.file_names = {directory.filePath("loaded.ini")};
             click_settings_button("load_settings_push_button");
             lost_device([this] { click_settings_button("apply_settings_push_button"); })();
         },
         "Не удалось применить настройки измерений. Проверьте подключение устройства и повторите."},
        {"load a picture that is no picture",
         [&] {
             fake.file_names = {directory.filePath("kept.uzf")};
             trigger("add_board_image_action")();
         },
         "Не удалось загрузить изображение платы. Выберите файл PNG, JPG или BMP."},
        {"screenshot into a missing folder",
         [&] {
             fake.file_names = {missing("shot.png")};
             trigger("save_screen_action")();
         },
         "Не удалось сохранить снимок окна. Выберите другую папку или имя файла."},
        {"calibration without device", lost_device([this] { click_settings_button("auto_calibration_push_button"); }),
         "Не удалось выполнить калибровку. Проверьте подключение щупов и повторите."},
        {"optimal settings without device", lost_device(trigger("search_optimal_action")),
         "Не удалось начать подбор параметров. Проверьте подключение устройства."},
        {"save a pin's reference without device", lost_device(trigger("save_point_action")),
         "Не удалось сохранить эталон точки. Проверьте подключение устройства и повторите."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::vector<Element> elements = window->measurement_plan().elements;
        const MeasurementSettings settings = measurer->settings;
        c.run();
        ASSERT_EQ(fake.shown.size(), 1u);
        EXPECT_EQ(fake.shown[0].icon, QMessageBox::Warning);
        EXPECT_EQ(fake.shown[0].title, "Ошибка");
        EXPECT_EQ(fake.shown[0].text, c.text);
        EXPECT_FALSE(fake.shown[0].informative_text.isEmpty() && fake.shown[0].details.isEmpty())
            << "the reason is given, in operator words or under the details";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->measurement_plan().elements, elements);
        EXPECT_EQ(window->current_file_path(), directory.filePath("kept.uzf"));
        EXPECT_EQ(measurer->settings, settings);
        EXPECT_EQ(measurer->calibrations, 0);
    }
}

}  // namespace
}  // namespace ivora::test_support
