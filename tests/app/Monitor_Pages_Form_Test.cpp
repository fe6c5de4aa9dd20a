/*
 * Checks the main window's monitor pages against a simulated ECU on a virtual serial line, with a
 * virtual clock stepped by hand so that timers and link traffic run without real waiting. The
 * Monitor_Pages fixture takes the clock, port, ECU simulator and program context from a
 * Connect_Rig and builds the window over that context in SetUp. TearDown destroys the window
 * first, then the context, then the ECU. Most tests either connect first or inspect the
 * unconnected window, then check texts, accessible names, palette colours, geometry, repaint areas
 * and the bytes written to the port. The layout helpers walk named, visible children recursively
 * to check that captions fit and that nothing overlaps. The last test builds its own context with
 * a temporary language file to follow a language switch.
 */
#include "core/Quorel_Clock.h"
#include "app/Quorel_Program.h"
#include "app/Quorel_Main_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Serial_Virtual.h"
#include "monitor/Quorel_Bar_Gauge_Widget.h"
#include "monitor/Quorel_General_Form.h"
#include "monitor/Quorel_Lambda_Chart.h"
#include "widgets/Quorel_Led_Widget.h"
#include "monitor/Quorel_Live_Decode.h"
#include "monitor/Quorel_Live_Monitor.h"
#include "monitor/Quorel_Strip_Chart_Widget.h"
#include "monitor/Quorel_Value_Box_Widget.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Virtual.h"
#include "Replace_Owner.h"

#include <QDate>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>

#include "widgets/Quorel_Make_Controls_Form.h"

#include <gtest/gtest.h>

#include <tuple>

#include "link/Connect_Rig.h"

namespace {

// A value panel or fitting caption draws its text as large as fits: what it
// shows is measured with that font.
[[maybe_unused]] QFontMetrics Shown_Metrics(const QWidget* widget, const QString& text)
{
    // With the fits_text property set, the text is measured with the font Fitted_Font gives for
    // that text and the contents rectangle narrowed by one pixel on each side; any other widget is
    // measured with its own font metrics.
    if (widget->property("fits_text").toBool())
        return QFontMetrics(Fitted_Font(widget->font(), text, widget->contentsRect().adjusted(1, 0, -1, 0)));
    return widget->fontMetrics();
}


// The main window on a virtual line with the simulated ECU at its far end.
class Monitor_Pages : public ::testing::Test
{
protected:
    // The window takes the rig's context by reference, so the context must outlive the window.
    void SetUp() override { window = std::make_unique<TForm_QuorelGAS>(*context); }

    // The window goes first because it refers to the context; the context is then released before
    // the ECU simulator.
    void TearDown() override
    {
        window.reset();
        context.reset();
        ecu.reset();
    }

    // Connects and waits for live data; the read of the ECU's data on
    // connection enables the ECU controls.
    bool Connect()
    {
        // Line_Name is the virtual line the simulated ECU listens on; opening it starts the
        // connection sequence.
        context->ComPort->Set_Port(Line_Name);
        context->ComPort->Port_Open();
        // The three waits run in turn, each for up to 10000 virtual milliseconds, and && stops at
        // the first one that times out so Connect returns false.
        return clock.Advance_Until([this]() { return context->Link.ECU_Connected; }, 10000) &&
               clock.Advance_Until([this]() { return Find<QPushButton>("Button_WorkMode")->isEnabled(); }, 10000) &&
               clock.Advance_Until([this]() { return context->Live_Data.RPM > 0; }, 10000);
    }

    template <class T>
    T* Find(const char* name) const
    {
        // findChild searches the whole tree under the window by object name and returns nullptr if
        // no widget matches.
        return window->findChild<T*>(QLatin1String(name));
    }
    // Tab_Index turns the tab id into an index in the main tab control, and the page widget at
    // that index is returned.
    QWidget* Page(Tab_Id tab) const { return Find<QTabWidget>("PageControl_QuorelGAS")->widget(Tab_Index(tab)); }
    // Checks before each 20 ms step and once more after the last one, so a 5000 ms limit gives 250
    // steps and 251 checks; it returns true as soon as done() holds.
    bool Advance_Until(const std::function<bool()>& done, qint64 limit_ms)
    {
        for (qint64 t = 0; t < limit_ms; t += 20) {
            if (done())
                return true;
            clock.Advance(20);
        }
        return done();
    }

    // The rig owns the clock, port, ECU and context, and the references below only give them short
    // names inside the tests.
    Connect_Rig rig{{}, "Page_Number 0\r\n"};
    // These references bind to rig members, so they work only because rig is declared, and so
    // built, before them.
    QTemporaryDir& dir = rig.dir;
    Virtual_Clock& clock = rig.clock;
    // A reference to the rig's pointer, so it always sees the port the rig currently holds.
    Virtual_Serial_Port*& port = rig.port;
    std::unique_ptr<Ecu_Simulator>& ecu = rig.ecu;
    std::unique_ptr<Quorel_Program>& context = rig.context;
    // Created fresh for each test in SetUp and reset in TearDown.
    std::unique_ptr<TForm_QuorelGAS> window;
};

// Controls of a page with a name and a place of their own.
std::vector<QWidget*> Placed_Children(QWidget* parent)
{
    // Only direct children count here; the recursion in Expect_Fits_Without_Overlap reaches deeper
    // levels. Unnamed widgets, Qt's own helpers named "qt_..." and explicitly hidden widgets are
    // skipped.
    std::vector<QWidget*> out;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("qt_") && !child->isHidden())
            out.push_back(child);
    return out;
}

// For every placed child it checks containment, overlap with later siblings, caption width and
// accessible name, then recurses into that child so nested forms are checked the same way.
void Expect_Fits_Without_Overlap(QWidget* parent)
{
    const std::vector<QWidget*> children = Placed_Children(parent);
    for (size_t i = 0; i < children.size(); ++i) {
        QWidget* a = children[i];
        // geometry() is in the parent's coordinates, so the child must lie inside a rectangle at
        // the origin with the parent's size.
        EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(a->geometry()))
            << a->objectName().toStdString() << " leaves " << parent->objectName().toStdString();
        // j starts after i, so each pair of siblings is compared once.
        for (size_t j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(a->geometry().intersects(children[j]->geometry()))
                << a->objectName().toStdString() << " overlaps " << children[j]->objectName().toStdString();
        QString caption;
        // Room for text is the widget width less its frame on both sides and any positive indent,
        // and for buttons a fixed 12 pixels.
        int room = a->width();
        if (auto* label = qobject_cast<QLabel*>(a)) {
            caption = label->text();
            // The bool product adds the indent only when it is positive: width 100, frame 1 and
            // indent -1 give 98.
            room -= 2 * label->frameWidth() + label->indent() * (label->indent() > 0);
        } else if (auto* button = qobject_cast<QPushButton*>(a)) {
            // The '&' mnemonic markers are not drawn, so they are left out of the measured
            // caption.
            caption = button->text().remove('&');
            room -= 12;
        }
        // Each line of a multi-line caption is measured on its own. Widgets other than labels and
        // push buttons have an empty caption, which splits into one empty line of zero width and
        // so always passes.
        for (const QString& line : caption.split('\n'))
            EXPECT_LE(Shown_Metrics(a, line).horizontalAdvance(line), room)
                << a->objectName().toStdString() << ": \"" << line.toStdString() << "\"";
        // Any widget that shows a caption must also carry an accessible name.
        if (!caption.isEmpty()) {
            EXPECT_FALSE(a->accessibleName().isEmpty()) << a->objectName().toStdString();
        }
        // The recursion goes down to the leaves, where Placed_Children returns nothing.
        Expect_Fits_Without_Overlap(a);
    }
}

// Follows the first read after opening the port: it is noted in the message list while it runs,
// and only its end enables the ECU controls.
TEST_F(Monitor_Pages, Read_On_Connection_Is_Noted_Then_Enables_The_ECU_Controls)
{
    // Before the port opens, the ECU controls are disabled.
    ASSERT_FALSE(Find<QPushButton>("Button_WorkMode")->isEnabled());
    context->ComPort->Set_Port(Line_Name);
    context->ComPort->Port_Open();
    // Waits on the rig clock's own Advance_Until until the "read running" message appears.
    ASSERT_TRUE(clock.Advance_Until(
        [this]() { return context->Monitor.Messages.Contains(Text("Error_Receiv_Data_On")); }, 10000))
        << "the read is noted while it runs";
    // While the message is still listed, the work-mode button stays disabled.
    EXPECT_FALSE(Find<QPushButton>("Button_WorkMode")->isEnabled());
    // The message's removal marks the end of the read.
    ASSERT_TRUE(clock.Advance_Until(
        [this]() { return !context->Monitor.Messages.Contains(Text("Error_Receiv_Data_On")); }, 10000));
    EXPECT_TRUE(Find<QPushButton>("Button_WorkMode")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Button_ERR_Clear")->isEnabled());
    // When the read ends, the status panel shows the "data off" text.
    EXPECT_EQ(Find<QLabel>("Panel_ErrorStatus")->text(), Text("Error_Receiv_Data_Off"));
}

// Checks the Configuration page after switching to gas: the level lamps, the level and pressure
// fields, and the date caption.
TEST_F(Monitor_Pages, Configuration_Page_Shows_The_Switch_Panel_Lamps_And_The_Level)
{
    ASSERT_TRUE(Connect());
    Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(Tab_Id::Configuration));
    // One click on the work-mode button moves the simulated ECU from Automat to Gas.
    Find<QPushButton>("Button_WorkMode")->click();   // Automat -> Gas
    auto* mode = Find<QLabel>("Panel_WorkMode");
    ASSERT_TRUE(Advance_Until([&]() { return mode->text() == "Gas"; }, 5000));
    // Another virtual second gives the live level and the lamps time to update.
    clock.Advance(1000);
    // on gas with a resistive level sensor the green lamps show the tank
    // level against the five thresholds; red and yellow stay dark
    const Configuration_Class& config = context->Config_Data;
    // The lamp rule below holds only for a non-inverted level sensor.
    ASSERT_FALSE(config.Level_Invert);
    // The five thresholds, in the order of the five green lamps.
    const int thresholds[5] = {config.Level1, config.Level2, config.Level3, config.Level4, config.Level5};
    const int level = context->Live_Data.Level;
    // Lamp 1 compares against thresholds[0] and lamp 5 against thresholds[4]. For lamps 0 and 6,
    // green is false, so && stops before thresholds[-1] or thresholds[5] would be read. With level
    // 50 and thresholds 20, 40, 60, 80, 100, only lamps 1 and 2 are lit.
    for (int k = 0; k < 7; ++k) {
        auto* lamp = Find<Led_Widget>(Led_Names[size_t(k)]);
        ASSERT_NE(lamp, nullptr) << Led_Names[size_t(k)];
        const bool green = k >= 1 && k <= 5;
        EXPECT_EQ(lamp->Lit(), green && level >= thresholds[k - 1]) << Led_Names[size_t(k)] << " level " << level;
    }
    auto* level0 = Find<QLineEdit>("Edit_CFG_Level0");
    ASSERT_NE(level0, nullptr);
    EXPECT_FALSE(level0->text().isEmpty());
    // An edit's accessible name must equal its text.
    EXPECT_EQ(level0->accessibleName(), level0->text());
    EXPECT_EQ(Find<QLineEdit>("Edit_CFG_Level_Current")->text(), QString::number(level));
    EXPECT_NE(Find<QLabel>("Image_CFG_Level_Sensor_Current"), nullptr);
    // the pressure sensor's live output and today's date follow on the same page
    auto* press_volt = Find<QLineEdit>("Edit_CFG_Press_Volt");
    ASSERT_GT(context->Live_Data.Press_Volt, 0);
    // Press_Volt is read as hundredths and shown with two decimals in the system locale, so 245
    // shows as 2.45, or as 2,45 where the comma is the decimal sign.
    EXPECT_EQ(press_volt->text(), QLocale::system().toString(context->Live_Data.Press_Volt / 100.0, 'f', 2));
    EXPECT_EQ(press_volt->accessibleName(), press_volt->text());
    // The date caption ends with " : " and today's date in the locale's short format.
    EXPECT_TRUE(Find<QLabel>("Label_CFG_Car_Date_Current")
                    ->text()
                    .endsWith(" : " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
}

// At the designed size, with scale factor one and the tab control at 776 by 452, checks the
// General and Errors pages for fit and overlap, then the widest values, the shared colours and the
// unit captions.
TEST_F(Monitor_Pages, Designed_Size_Captions_Fit_And_Nothing_Overlaps)
{
    window->showNormal();
    // Processing events lets the window take its shown size before anything is measured.
    QApplication::processEvents();
    ASSERT_EQ(window->Scale_Factor(), TForm_QuorelGAS::Scale_One);
    ASSERT_EQ(Find<QWidget>("PageControl_QuorelGAS")->size(), QSize(776, 452));
    for (const Tab_Id page : {Tab_Id::General, Tab_Id::Errors}) {
        SCOPED_TRACE(Tab_Name(page));
        Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(page));
        QApplication::processEvents();
        // Each page's first placed child is taken as its form, so the page needs at least one
        // named, visible child.
        QWidget* form = Placed_Children(Page(page)).front();
        EXPECT_LE(form->width(), Page(page)->width());
        EXPECT_LE(form->height(), Page(page)->height());
        Expect_Fits_Without_Overlap(form);
    }
    // Widest texts the panels will ever show.
    auto* result = Find<QLabel>("Label_GEN_Pump_OK");
    // The pump result label must fit both of the words it shows.
    for (const QString& text : {Text("Test"), QStringLiteral("OK")}) {
        EXPECT_LE(result->fontMetrics().horizontalAdvance(text), result->width()) << text.toStdString();
        EXPECT_LE(result->fontMetrics().height(), result->height());
    }
    auto* pump = Find<QLabel>("Label_GEN_Pump_Press");
    // Only the first line of this two-line caption is measured here.
    pump->setText("Pump pressure\n16.19 bar");
    EXPECT_LE(pump->fontMetrics().horizontalAdvance("Pump pressure"), pump->width());
    const std::pair<const char*, const char*> widest[] = {{"Panel_GEN_RPM", "15000"},
                                                          {"Panel_GEN_Power", "8000.00"},
                                                          {"Panel_GEN_PressInject", "8000.00"},
                                                          {"Panel_GEN_TempAUX1", "8000.00"},
                                                          {"Panel_GEN_Lambda", "8000.00"}};
    // Each value panel must fit its widest value with 4 pixels to spare, using the fitted font
    // when the panel has fits_text set.
    for (const auto& [name, text] : widest) {
        auto* panel = Find<QLabel>(name);
        EXPECT_LE(Shown_Metrics(panel, QLatin1String(text)).horizontalAdvance(QLatin1String(text)), panel->width() - 4)
            << name;
        EXPECT_LE(Shown_Metrics(panel, QLatin1String(text)).height(), panel->height()) << name;
    }
    // Each value and its caption share their colour; captions name the unit.
    const std::tuple<const char*, const char*, QColor> colours[] = {
        {"Label_GEN_RPM", "Panel_GEN_RPM", QColor(0, 0, 255)},
        {"Label_GEN_Power", "Panel_GEN_Power", QColor(0, 0, 128)},
        {"Label_GEN_PressInject", "Panel_GEN_PressInject", QColor(0, 128, 128)},
        {"Label_GEN_TempAUX1", "Panel_GEN_TempAUX1", QColor(128, 0, 0)},
        {"Label_GEN_Lambda", "Panel_GEN_Lambda", QColor(128, 0, 128)},
        {"Label_GEN_PETROL", "Label_GEN_PETROL", QColor(128, 128, 0)},
        {"Label_GEN_GAS", "Label_GEN_GAS", QColor(0, 128, 0)},
    };
    // The PETROL and GAS labels are their own values, so they are compared with themselves.
    for (const auto& [caption, value, colour] : colours) {
        EXPECT_EQ(Find<QLabel>(caption)->palette().color(QPalette::WindowText), colour) << caption;
        EXPECT_EQ(Find<QLabel>(value)->palette().color(QPalette::WindowText), colour) << value;
    }
    // Units follow the caption after a comma and two spaces.
    EXPECT_EQ(Find<QLabel>("Label_GEN_RPM")->text(), "R.P.M.,  r.p.m.");
    EXPECT_EQ(Find<QLabel>("Label_GEN_PressInject")->text(), "Injection,  bar");
}

// The clock-frequency value must keep at least 4 pixels from its unit label, and its frame must be
// drawn on all four sides.
TEST_F(Monitor_Pages, Clock_Value_Frame_Is_Whole_And_Clear_Of_Its_Unit)
{
    window->showNormal();
    Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(Tab_Id::Errors));
    QApplication::processEvents();
    auto* mhz = Find<QLabel>("Label_ERR_CPU_Freq_MHz");
    auto* unit = Find<QLabel>("Label_ERR_CPU_Freq_Dim");
    EXPECT_LT(mhz->geometry().right() + 4, unit->geometry().left());
    // grab() renders the label into a pixmap, so the test checks the pixels actually drawn.
    const QImage picture = mhz->grab().toImage();
    const int mid = picture.height() / 2;
    // The face is sampled 8 pixels left of centre on the middle row.
    const int inside = qGray(picture.pixel(picture.width() / 2 - 8, mid));
    // Every edge stands out from the face it encloses.
    for (const QPoint edge : {QPoint(0, mid), QPoint(picture.width() - 1, mid), QPoint(picture.width() / 2 - 8, 0),
                              QPoint(picture.width() / 2 - 8, picture.height() - 1)})
        EXPECT_GE(qAbs(qGray(picture.pixel(edge)) - inside), 30) << edge.x() << "," << edge.y();
}

// Each injector count from 2 to 8 rebuilds the rows, and every row must fit its text and stay
// clear of its neighbours.
TEST_F(Monitor_Pages, Injector_Rows_Fit_For_Every_Injector_Count)
{
    General_Page* general = window->Page<General_Page>();
    for (int n : {2, 3, 4, 5, 6, 8}) {
        context->Config_Data.Inject_Num = n;
        // Config_Changed applies the new Inject_Num, so the row count follows it at once.
        context->Config_Changed();
        ASSERT_EQ(general->Row_Count(), n);
        for (int i = 0; i < n; ++i) {
            general->Petrol_Number(i)->Set_Text("25.00");
            EXPECT_TRUE(general->Petrol_Number(i)->Text_Fits()) << n;
            if (i > 0) {
                // Every row must begin below the bottom of the row above it.
                EXPECT_GT(general->Petrol_Number(i)->geometry().top(), general->Petrol_Number(i - 1)->geometry().bottom())
                    << n;
            }
            EXPECT_FALSE(general->Gas_Bar(i)->geometry().intersects(general->Gas_Number(i)->geometry()));
        }
        // The last gas row must end within the gas injectors panel.
        EXPECT_LE(general->Gas_Number(n - 1)->geometry().bottom(), Find<QWidget>("Panel_GEN_Gas_Injectors")->height());
    }
}

// After connecting, the live data shows on the General page (RPM, injector rows) and on the Errors
// page (CPU clock, error memo).
TEST_F(Monitor_Pages, Live_Values_Reach_The_General_And_Errors_Pages)
{
    ASSERT_TRUE(Connect());
    auto* rpm = Find<QLabel>("Panel_GEN_RPM");
    EXPECT_EQ(rpm->text(), QString::number(context->Live_Data.RPM));
    EXPECT_EQ(rpm->accessibleName(), rpm->text());
    General_Page* general = window->Page<General_Page>();
    // Four rows are expected after connecting to the simulator.
    ASSERT_EQ(general->Row_Count(), 4);
    EXPECT_NE(general->Petrol_Number(0)->Text(), "0.00");
    // The bar shows the raw petrol time, and its accessible name is the number shown beside it.
    EXPECT_EQ(general->Petrol_Bar(0)->Value(), context->Live_Data.Petrol_Time[0]);
    EXPECT_EQ(general->Petrol_Bar(0)->accessibleName(), general->Petrol_Number(0)->Text());
    EXPECT_EQ(Find<QLabel>("Label_ERR_CPU_Freq_MHz")->text(), "64");
    EXPECT_EQ(Find<QPlainTextEdit>("Memo_ERR_Current")->toPlainText(), "OK");
    // Connected: the gas buttons of the four injectors can be forced.
    EXPECT_TRUE(Find<QPushButton>("Button_Gas_Fors4")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("Button_Gas_Fors5")->isEnabled());
}

// Sets mono injection in the simulated ECU before connecting, so the read on connection picks it
// up and the gas forcing buttons end up disabled.
TEST_F(Monitor_Pages, Mono_Injection_Read_From_The_ECU_Locks_The_Gas_Buttons)
{
    // The store is copied, changed and set back, so the simulator must receive it before the port
    // opens.
    Sim_Ecu_Store store = ecu->Store();
    store.Parameters[quint8('A')] = 0x0505;   // lambda on, mono injection
    ecu->Set_Store(store);
    context->ComPort->Set_Port(Line_Name);
    context->ComPort->Port_Open();
    // The configuration read can take longer than the live data, hence the 20000 ms limit.
    ASSERT_TRUE(clock.Advance_Until([this]() { return context->Config_Data.MonoInject; }, 20000));
    ASSERT_TRUE(clock.Advance_Until([this]() { return context->Live_Data.RPM > 0; }, 5000));
    for (const char* name : {"Button_Gas_Fors1", "Button_Gas_Fors2", "Button_Gas_Fors_All"})
        EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
}

// An error the simulator reports is listed, the clear button sends the service command, and the
// history keeps the error afterwards.
TEST_F(Monitor_Pages, An_ECU_Error_Is_Listed_And_Cleared_By_The_Service_Command)
{
    ASSERT_TRUE(Connect());
    auto* memo = Find<QPlainTextEdit>("Memo_ERR_Current");
    // The simulator's error can take up to 30 virtual seconds to appear.
    ASSERT_TRUE(Advance_Until([&]() { return memo->toPlainText() == "Short circuit"; }, 30000));
    EXPECT_EQ(memo->accessibleName(), "Current: Short circuit");

    // Noting the write count first means only writes caused by the click are scanned.
    const size_t from = port->Writes().size();
    Find<QPushButton>("Button_ERR_Clear")->click();
    ASSERT_TRUE(Advance_Until([&]() { return memo->toPlainText() == "OK"; }, 5000));
    bool sent = false;
    for (size_t i = from; i < port->Writes().size(); ++i) {
        const QByteArray& bytes = port->Writes()[i].bytes;
        // Any write of at least five bytes that starts with 0x1D 0x24 counts, and its next two
        // bytes must be 0x00 and 0x04.
        if (bytes.size() >= 5 && quint8(bytes[0]) == 0x1D && quint8(bytes[1]) == 0x24) {
            EXPECT_EQ(quint8(bytes[2]), 0x00);
            EXPECT_EQ(quint8(bytes[3]), 0x04);
            sent = true;
        }
    }
    EXPECT_TRUE(sent);
    // Once the command has gone out, the sequence has no clear bits pending.
    EXPECT_EQ(context->Link.Sequence.Error_Clear_Bits, 0);
    // The history still tells what the ECU had reported.
    auto* history = Find<QPlainTextEdit>("Memo_ERR_History");
    EXPECT_EQ(history->toPlainText(), "Short circuit");
    EXPECT_EQ(history->accessibleName(), "History: Short circuit");
    EXPECT_TRUE(history->isReadOnly());
}

// A mouse press on the read-only error memo must leave focus on the Errors page rather than on the
// memo.
TEST_F(Monitor_Pages, A_Click_Into_The_Error_List_Focuses_The_Page)
{
    window->show();
    Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentIndex(Tab_Index(Tab_Id::Errors));
    QApplication::processEvents();
    auto* memo = Find<QPlainTextEdit>("Memo_ERR_Current");
    const QPointF at(10, 10);
    // The event carries both the local point and its screen position from mapToGlobal, as a real
    // press would.
    QMouseEvent press(QEvent::MouseButtonPress, at, memo->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    EXPECT_FALSE(memo->hasFocus());
    // Focus goes to the widget that holds the Errors tab form.
    EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>("Errors_Tab_Form")->parentWidget());
    EXPECT_TRUE(memo->isReadOnly());
}

// The petrol bars take their maximum from the largest petrol time in the calibration map, while
// the gas bars keep a fixed 32000.
TEST_F(Monitor_Pages, Petrol_Bars_Scale_To_The_Calibration_Map)
{
    for (size_t k = 0; k < context->Calibration.Petrol_Time.size(); ++k)
        context->Calibration.Petrol_Time[k] = int(1500 * (k + 1));   // largest 13500

    // The update is called directly; no connection or clock step is needed to rescale the bars.
    window->Page<General_Page>()->Update_General_Page();
    EXPECT_EQ(window->Page<General_Page>()->Petrol_Bar(0)->Maximum(), 13500);
    EXPECT_EQ(window->Page<General_Page>()->Gas_Bar(0)->Maximum(), 32000);
}

// A clock change shows "Data transmission" at once, then the new clock, then "Data saved in ECU"
// in place of the progress message.
TEST_F(Monitor_Pages, Clock_Change_Shows_Progress_Then_The_New_Clock)
{
    ASSERT_TRUE(Connect());
    auto* panel = Find<QLabel>("Panel_ErrorStatus");
    auto* mhz = Find<QLabel>("Label_ERR_CPU_Freq_MHz");
    ASSERT_EQ(mhz->text(), "64");
    Find<QPushButton>("Button_ERR_Change_Freq")->click();
    // The click alone, before any clock step, already shows the cyan progress message.
    EXPECT_EQ(panel->text(), "Data transmission");
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 255, 255));
    ASSERT_TRUE(Advance_Until([&]() { return mhz->text() == "8"; }, 5000));
    EXPECT_EQ(mhz->accessibleName(), "8");
    // The ECU reports its data saved: the progress message gives way.
    ASSERT_TRUE(Advance_Until([&]() { return panel->text() == "Data saved in ECU"; }, 2000));
    EXPECT_FALSE(context->Monitor.Messages.Contains("Data transmission"));
    // Either of the two saved flags is accepted.
    EXPECT_TRUE(context->Link.Sequence.Data_Saved_209 || context->Link.Sequence.Data_Saved_211);
}

// Runs the pump test: the button hides, the gauge shows and the gas forcing is locked until the
// result comes in. The OK panel is then blue with white text, while its button keeps the
// application's palette.
TEST_F(Monitor_Pages, Pump_Test_Runs_And_Reports_Its_Result)
{
    ASSERT_TRUE(Connect());
    Find<QPushButton>("Button_GEN_Pump_Run")->click();
    auto* ok = Find<QLabel>("Label_GEN_Pump_OK");
    ASSERT_TRUE(Advance_Until([&]() { return ok->text() == "Test"; }, 10000));
    EXPECT_TRUE(Find<QPushButton>("Button_GEN_Pump_Run")->isHidden());
    EXPECT_FALSE(Find<QWidget>("Gauge_GEN_Pump_Status")->isHidden());
    EXPECT_FALSE(Find<QPushButton>("Button_Gas_Fors1")->isEnabled());
    // The simulator reports the work mode it was set to; 1 is petrol, as the inline comment says.
    EXPECT_EQ(ecu->Work_Mode(), 1);   // the test runs on petrol
    ASSERT_TRUE(Advance_Until([&]() { return ok->text() == "OK"; }, 10000));
    auto* panel = Find<QLabel>("Panel_GEN_Pump_Status");
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(panel->accessibleName(), "Pump status: OK");
    auto* run = Find<QPushButton>("Button_GEN_Pump_Run");
    EXPECT_FALSE(run->isHidden());
    // The panel's white text does not reach the button on it.
    EXPECT_EQ(Find<QLabel>("Label_GEN_Pump_OK")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // The button's colours must match what QApplication gives a button of its class, unaffected by
    // the panel's palette.
    EXPECT_EQ(run->palette().color(QPalette::ButtonText), QApplication::palette(run).color(QPalette::ButtonText));
    EXPECT_EQ(run->palette().color(QPalette::Button), QApplication::palette(run).color(QPalette::Button));
    EXPECT_TRUE(Find<QPushButton>("Button_WorkMode")->isEnabled());
}

// An ECU that is already in Automat shows "Automat" on cyan, with the Automat timer running and
// the yellow board lamp lit.
TEST_F(Monitor_Pages, An_Ecu_Already_In_Automat_Shows_Its_Mode)
{
    // Before connecting, the start decode of an empty buffer gives work mode 0.
    ASSERT_EQ(context->Live_Data.Work_Mode, 0) << "the start decode reads the empty buffer";
    ASSERT_TRUE(Connect());
    ASSERT_EQ(context->Live_Data.Work_Mode, 2);
    auto* mode = Find<QLabel>("Panel_WorkMode");
    EXPECT_EQ(mode->text(), "Automat");
    EXPECT_EQ(mode->palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_TRUE(context->Monitor.Timer_Led_Automat.Enabled());
    EXPECT_TRUE(context->Monitor.Board.Led_On(Dashboard::Yellow));
}

// Every visible, named control that shows text must have that text as its accessible name, on
// every page and in every configuration option.
TEST_F(Monitor_Pages, Every_Shown_Control_Names_What_It_Shows)
{
    ASSERT_TRUE(Connect());
    // Three more virtual seconds let the live updates fill the fields first.
    clock.Advance(3000);
    auto* pages = Find<QTabWidget>("PageControl_QuorelGAS");
    auto* options = Find<QListWidget>("ListBox_CFG_Options");
    ASSERT_NE(options, nullptr);
    const auto check = [&](const std::string& where) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // The injector rows' number boxes have no names of their own.
            if (!widget->isVisibleTo(window.get()) || widget->objectName().startsWith("qt_")
                || (widget->objectName().isEmpty() && !qobject_cast<Value_Box_Widget*>(widget)))
                continue;
            QString shown;
            bool has = true;
            if (auto* label = qobject_cast<QLabel*>(widget))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                shown = QString(button->text()).remove(QRegularExpression("&(?!&)"));
            else if (auto* edit = qobject_cast<QLineEdit*>(widget))
                shown = edit->text();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
                shown = spin->text();
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                shown = combo->currentText();
            else if (auto* box = qobject_cast<Value_Box_Widget*>(widget))
                shown = box->Text();
            else
                has = false;
            // A check box without a caption of its own, and the "..." button
            // beside a value, are named by the label of their row.
            if (!has || shown.isEmpty() || shown.contains('<') || shown == "...")
                continue;
            EXPECT_EQ(widget->accessibleName(), shown) << where << ": " << widget->objectName().toStdString();
        }
    };
    pages->setCurrentIndex(Tab_Index(Tab_Id::General));
    clock.Advance(500);
    check("General");
    pages->setCurrentIndex(Tab_Index(Tab_Id::Errors));
    clock.Advance(500);
    check("Errors");
    pages->setCurrentIndex(Tab_Index(Tab_Id::Configuration));
    // Each option row is selected in turn, and row numbers in the trace start from 1.
    for (int row = 0; row < options->count(); ++row) {
                window->findChild<Configuration_Page*>()->Select_Option(row);
        clock.Advance(300);
        check("Configuration row " + std::to_string(row + 1));
    }
}

// The work-mode button switches to Gas, which checks "all"; un-forcing all returns to Petrol;
// forcing one injector returns to Gas.
TEST_F(Monitor_Pages, Work_Mode_Button_And_Gas_Hot_Keys_Drive_The_ECU)
{
    ASSERT_TRUE(Connect());
    auto* mode = Find<QLabel>("Panel_WorkMode");
    Find<QPushButton>("Button_WorkMode")->click();   // Automat -> Gas
    ASSERT_TRUE(Advance_Until([&]() { return mode->text() == "Gas"; }, 5000));
    EXPECT_EQ(mode->accessibleName(), "Gas");
    EXPECT_EQ(mode->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(Find<QPushButton>("Button_Gas_Fors_All")->isChecked());

    // With "all" checked, one click clears the forcing of every injector.
    Find<QPushButton>("Button_Gas_Fors_All")->click();   // all up: forcing off
    ASSERT_TRUE(Advance_Until([&]() { return mode->text() == "Petrol"; }, 5000));
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(Find<QPushButton>(QString("Button_Gas_Fors%1").arg(i).toLatin1().constData())->isChecked());

    Find<QPushButton>("Button_Gas_Fors2")->click();
    ASSERT_TRUE(Advance_Until([&]() { return mode->text() == "Gas"; }, 5000));
    // The simulator must have received exactly these two work-mode bytes.
    EXPECT_EQ(ecu->Work_Mode_Bytes(), QByteArray("\x02\x04", 2));
    EXPECT_TRUE(Find<QPushButton>("Button_Gas_Fors2")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("Button_Gas_Fors1")->isChecked());
}

// A flashed message shows before a posted one and keeps its own colour; after 2000 ms the posted
// message shows, and dropping it hides the panel.
TEST_F(Monitor_Pages, Status_Panel_Rotates_With_Its_Colours)
{
    QuorelMSG_Class& messages = context->Monitor.Messages;
    auto* panel = Find<QLabel>("Panel_ErrorStatus");
    // Posted first, but the flashed message below is the one shown first.
    messages.Post_Message("Engine off", QColor(255, 0, 0));
    messages.Flash_Message("Gas pump off", QColor(0, 255, 255));
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->accessibleName(), "Gas pump off");
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 255, 255));
    clock.Advance(2000);
    EXPECT_EQ(panel->text(), "Engine off");
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 0, 0));
    messages.Drop_Message("Engine off");
    EXPECT_TRUE(panel->isHidden());
}

// Bars and charts report the rectangle they last asked to repaint, which is only the changed part
// until the chart scrolls.
TEST_F(Monitor_Pages, Bars_And_Chart_Repaint_Only_What_Changed)
{
    Bar_Gauge_Widget bar(QColor(0, 128, 0), Qt::white, 32000);
    bar.resize(202, 20);
    bar.Set_Value(16000);
    // Inside a 202 by 20 bar with a one-pixel border, the inner width is 200, so 16000 of 32000
    // fills x 1 to 100.
    EXPECT_EQ(bar.Last_Update(), QRect(1, 1, 100, 18));
    bar.Set_Value(8000);
    // Going down to 8000 fills 50 pixels, so only x 51 to 100, 50 pixels wide, is repainted.
    EXPECT_EQ(bar.Last_Update(), QRect(51, 1, 50, 18));

    Lambda_Chart chart;
    chart.Reset(300, 104, 5);
    Strip_Chart_Widget widget(chart);
    widget.resize(300, 104);
    chart.Sample(50);
    widget.Chart_Changed("0.50");
    chart.Sample(60);
    widget.Chart_Changed("0.60");
    // A new segment repaints at most 12 pixels across, and the accessible name follows the latest
    // text.
    EXPECT_LE(widget.Last_Update().width(), 12);
    EXPECT_EQ(widget.accessibleName(), "0.60");
    // The second sample's point is drawn in the line colour at the chart's own coordinates.
    EXPECT_EQ(widget.Picture().pixelColor(chart.X(2), chart.Entry(2)), Strip_Chart_Widget::Line_Colour);
    for (int i = 0; i < 200; ++i)
        chart.Sample(i % 90);
    widget.Chart_Changed("0.19");
    // After 200 more samples the chart has scrolled, so the whole widget is repainted.
    EXPECT_EQ(widget.Last_Update(), widget.rect());   // scrolled: the whole picture

    // A rescaled window stretches the picture; a new segment still repaints
    // only its own part, in widget coordinates.
    Lambda_Chart filling;
    filling.Reset(300, 104, 5);
    Strip_Chart_Widget stretched(filling);
    // The widget is twice the chart's size in both directions, so chart x maps to about 2x.
    stretched.resize(600, 208);
    filling.Sample(50);
    stretched.Chart_Changed("0.50");
    filling.Sample(60);
    stretched.Chart_Changed("0.60");
    const QRect part = stretched.Last_Update();
    // A segment's repaint scales too: at most 26 pixels wide, starting no more than 6 pixels
    // before twice the first point's x.
    EXPECT_LE(part.width(), 26);
    EXPECT_GE(part.left(), 2 * filling.X(1) - 6);
    // The bottom-right corner is not black, so the picture reaches the widget's far edge.
    EXPECT_TRUE(stretched.grab().toImage().pixelColor(599, 100) != QColor(Qt::black));
}

// With lambda on, the chart's accessible name is the lambda panel's text, and the board's chart
// has taken samples.
TEST_F(Monitor_Pages, Lambda_Chart_Follows_The_Decoded_Lambda)
{
    context->Config_Data.Lambda_ON = true;
    context->Config_Changed();
    ASSERT_TRUE(Connect());
    Strip_Chart_Widget* chart = window->Page<General_Page>()->Chart();
    const QString name = chart->accessibleName();
    EXPECT_EQ(name, Find<QLabel>("Panel_GEN_Lambda")->text());
    EXPECT_GT(context->Monitor.Board.Chart(0).Index(), 0);
}

// The seven Configuration lamps show the work mode, and a lamp asks for a repaint only when its
// colour changes.
TEST_F(Monitor_Pages, Mimic_Lamps_Repaint_Only_When_Their_Colour_Changes)
{
    // The mimic the Configuration page places.
    std::array<Led_Widget*, 7> leds{};
    for (size_t i = 0; i < leds.size(); ++i) {
        leds[i] = Page(Tab_Id::Configuration)->findChild<Led_Widget*>(QLatin1String(Led_Names[i]));
        ASSERT_NE(leds[i], nullptr) << Led_Names[i];
    }
    Dashboard& board = context->Monitor.Board;
    context->Live_Data.Work_Mode = 4;
    board.Show_Work_Mode(4);
    EXPECT_EQ(leds[1]->Colour(), QColor(0, 255, 0));
    // Off lamps show in grey (192, 192, 192).
    EXPECT_EQ(leds[6]->Colour(), QColor(192, 192, 192));
    EXPECT_EQ(leds[1]->accessibleName(), "Green 1 On");
    EXPECT_EQ(leds[6]->accessibleName(), "Yellow Off");
    const int green_repaints = leds[1]->Repaints_Asked();
    const int red_repaints = leds[0]->Repaints_Asked();
    // Showing the same mode again leaves the repaint counts unchanged.
    board.Show_Work_Mode(4);
    EXPECT_EQ(leds[1]->Repaints_Asked(), green_repaints);
    context->Live_Data.Work_Mode = 1;
    board.Show_Work_Mode(1);
    EXPECT_EQ(leds[6]->Colour(), QColor(255, 255, 0));
    // Green 1 goes out in mode 1, which costs it one repaint.
    EXPECT_EQ(leds[1]->Repaints_Asked(), green_repaints + 1);
    EXPECT_EQ(leds[0]->Repaints_Asked(), red_repaints);   // red stays off: no repaint
}

// The injector rows grow with their panel, but their font pixel size changes only when the window
// is maximised.
TEST_F(Monitor_Pages, Injector_Rows_Follow_A_Rescaled_Panel)
{
    window->showNormal();
    QApplication::processEvents();
    General_Page* general = window->Page<General_Page>();
    auto* panel = Find<QWidget>("Panel_GEN_Petrol_Injectors");
    ASSERT_FALSE(window->isMaximized());
    // With four injectors the designed pixel size is 28.
    EXPECT_EQ(general->Petrol_Number(0)->Pixel_Size(), 28);   // four injectors
    const int designed_height = general->Petrol_Number(0)->height();
    panel->resize(panel->width() * 2, panel->height() * 2);
    // Doubling the panel more than doubles each row's height, less 8 pixels of margin.
    EXPECT_GT(general->Petrol_Number(0)->height(), designed_height * 2 - 8);
    EXPECT_EQ(general->Petrol_Number(0)->Pixel_Size(), 28);   // the size changes only when maximised
    // The last petrol bar ends 9 pixels inside the panel's right edge.
    EXPECT_EQ(general->Petrol_Bar(3)->geometry().right(), panel->width() - 9);

    // Without a window manager the window fills the screen itself and is
    // maximised for the rows too, though its window state is normal.
    ASSERT_TRUE(general->Window_Maximised.Owned()) << "the main window tells the rows";
    // Replace_Owner swaps the rows' maximised check for one that always says yes, and a one-pixel
    // resize then lays them out again.
    Replace_Owner(general->Window_Maximised, []() { return true; });
    panel->resize(panel->width() + 1, panel->height());
    // With a client height of 1000, the size is 28 * 2 * 1000 / 853 = 65 in integer division.
    EXPECT_EQ(general->Petrol_Number(0)->Pixel_Size(), 28 * 2 * window->centralWidget()->height() / 853);
    // The check goes back to asking the window itself.
    Replace_Owner(general->Window_Maximised, [w = window.get()]() { return w->Is_Maximised(); });

    // Maximised, the size follows the client height: 28 x 2 x height div 853.
    window->showMaximized();
    QApplication::processEvents();
    // The test is skipped where the window does not actually maximise.
    if (!window->isMaximized())
        GTEST_SKIP() << "the platform does not maximise";
    const int client_height = window->centralWidget()->height();
    panel->resize(panel->width() + 1, panel->height());
    QApplication::processEvents();
    EXPECT_EQ(general->Petrol_Number(0)->Pixel_Size(), 28 * 2 * client_height / 853);
}

// Switching to a language loaded from a file changes the shown work mode, the info time and the
// error memo along with its accessible name.
TEST(Monitor_Pages_Language, Shown_States_Follow_A_Language_Change)
{
    // The language state is reset before and after, so no other test sees this language.
    Reset_Language_State();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Language"));
    QFile file(dir.filePath("Language/Deutsch.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first line gives the language's name, and each following line pairs a key with its text,
    // as the checks below read them back.
    file.write("Deutsch\r\nGas Gasbetrieb\r\nMemo_ERR_OK Keine Fehler\r\nLabel_ERR_Current Aktuell\r\n"
               "Dim_Sec_Long s\r\n");
    file.close();
    Virtual_Clock clock;
    auto port = std::make_unique<Virtual_Serial_Port>(clock);
    // This test builds its own context on a fresh clock and port, with the temporary directory as
    // its data folder.
    Quorel_Program context(clock, std::move(port), dir.path(), "QuorelGAS");
    auto window = std::make_unique<TForm_QuorelGAS>(context);
    context.Live_Data.Work_Mode = 4;
    context.Monitor.Board.Show_Work_Mode(4);
    // The info label shows 12 with the short seconds unit, which the file gives as "s".
    context.Monitor.Board.Show_Info(2, 12);
    auto* combo = window->findChild<QComboBox*>("ComboBox_Language");
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->findText("Deutsch"), 0);
    combo->setCurrentIndex(combo->findText("Deutsch"));
    EXPECT_EQ(window->findChild<QLabel*>("Panel_WorkMode")->text(), "Gasbetrieb");
    EXPECT_EQ(window->findChild<QLabel*>("Label_GEN_Info")->text(), "12 s");
    auto* memo = window->findChild<QPlainTextEdit*>("Memo_ERR_Current");
    EXPECT_EQ(memo->toPlainText(), "Keine Fehler");
    EXPECT_EQ(memo->accessibleName(), "Aktuell: Keine Fehler");
    // The window goes before the language state is reset, while the context still exists.
    window.reset();
    Reset_Language_State();
}

}   // namespace
