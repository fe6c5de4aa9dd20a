/*
 * Checks the Qt form bound to a Port_Search. The form stays hidden until Start_Port_Search; with
 * no port it shows the searching panel and a busy picture that turns on the search timer. Once
 * ports appear it switches to the port panel with the list, the count, the current name and the
 * progress. The widgets are looked up by object name, so those names are part of the form's
 * contract with this test. Closing the form stops the search timer, and Close_Search_Window hides
 * a shown form.
 */
#include "Search_Rig.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Port_Search_Form.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TEST(Port_Search_Form, ShowsTheSearchAndClosingStopsIt)
{
    Search_Rig rig;
    TForm_Port form(*rig.search);
    EXPECT_EQ(form.windowTitle(), "Search COM ports");
    EXPECT_FALSE(form.isVisible());

    rig.search->Start_Port_Search();   // no port yet
    ASSERT_TRUE(form.isVisible());
    auto* label = form.findChild<QLabel*>("Label_Port_Search");
    auto* panel_search = form.findChild<QWidget*>("Panel_Port_Search");
    auto* panel_port = form.findChild<QWidget*>("Panel_Port");
    auto* wait = form.findChild<QWidget*>("Image_Port_Wait");
    ASSERT_TRUE(label && panel_search && panel_port && wait);
    EXPECT_EQ(label->text(), Text("Search_Port"));
    EXPECT_EQ(label->accessibleName(), Text("Search_Port"));
    EXPECT_TRUE(panel_search->isVisible());
    EXPECT_FALSE(panel_port->isVisible());

    // The busy picture turns with the timer.
    const QImage before = wait->grab().toImage();
    rig.clock.Advance(100);
    EXPECT_NE(wait->grab().toImage(), before);

    rig.ports = {"ttyS0", "ttyS1"};
    // The enumeration that sees the ports changes the label at once, but the first port is opened
    // only on the following one-second tick, so the port panel appears after that.
    rig.clock.Advance(100);
    EXPECT_EQ(label->text(), Text("Finds_Port"));
    rig.clock.Advance(1000);
    EXPECT_TRUE(panel_port->isVisible());
    EXPECT_FALSE(panel_search->isVisible());
    auto* memo = form.findChild<QPlainTextEdit*>("Memo_Ports_Name");
    auto* quantity = form.findChild<QLabel*>("Panel_Port_Quantity");
    auto* name = form.findChild<QLabel*>("Panel_Port_Name");
    auto* number = form.findChild<QLabel*>("Label_Port_Number");
    auto* progress = form.findChild<QProgressBar*>("ProgressBar_Port");
    ASSERT_TRUE(memo && quantity && name && number && progress);
    EXPECT_EQ(memo->toPlainText(), "ttyS0\nttyS1");
    EXPECT_EQ(quantity->text(), "2");
    EXPECT_EQ(name->text(), "ttyS0");
    EXPECT_EQ(name->accessibleName(), "ttyS0");
    EXPECT_EQ(number->text(), "1");
    // The bar's maximum is the number of candidates, and its value is the 1-based position of the
    // port being tried.
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(progress->value(), 1);

    form.close();
    EXPECT_FALSE(rig.search->Search_Window_Shown());
    EXPECT_FALSE(rig.search->Timer_Select_ComPort.Enabled());

    // Declaring the connection closes a shown window.
    rig.search->Start_Port_Search();
    ASSERT_TRUE(form.isVisible());
    rig.search->Close_Search_Window();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(rig.search->Search_Window_Shown());
}

} // namespace
