// The real question box of the dialog seam: Esc must leave it.
#include "ui/dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace ivora;

TEST(Dialogs, EscapeOrClosingPressesTheLastButton) {
    for (const bool close_instead : {false, true}) {
        QTimer::singleShot(50, [close_instead] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            if (close_instead)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(dialogs().ask(nullptr, QMessageBox::Question, "Title", "Text", {"Да", "Нет", "Отмена"}), 2)
            << (close_instead ? "close" : "Esc");
    }
}
