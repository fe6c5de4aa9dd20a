/*
 * Tests drive the main window through its client-record features: the search box on the
 * configuration page, the clients database dialog, the question asked before saving over a changed
 * file, and the diff report shown after connecting. Records_Rig routes the client archive through
 * a Counting_File_System and points the configuration path at a Config folder holding four client
 * files, with OLD.cfg as the current client. Each test clicks buttons or sends key events, then
 * pumps events and advances the rig clock until the archive scan or a dialog has settled. It then
 * checks App_Settings, Config_Data, label colours and the bytes on disk.
 */
#include "app/Window_Rig.h"

#include "Counting_File_System.h"
#include "File_Test_Support.h"

#include "core/Quorel_Atomic_Save.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "files/Quorel_CFG_Diff_Form.h"
#include "files/Quorel_Client_Database_Form.h"
#include "files/Quorel_Client_List.h"
#include "settings/Quorel_Ini.h"
#include "Replace_Owner.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// Builds one configuration-file line: the key padded with spaces to 29 characters, then the value,
// " {}" and CRLF. For example, Line("PG_Delay", "9") gives "PG_Delay" plus 21 spaces (8 + 21 =
// 29), then "9 {}\r\n". Tests use it both to write files and to build the expected bytes, so byte
// comparisons match exactly.
QByteArray Line(const char* key, const QByteArray& value) { return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n"; }

// The whole window with a configuration folder of a few clients.
struct Records_Rig : Window_Rig
{
    // Shared with the client archive through Set_File_System. Tests read its Calls() and
    // in_main_thread counters, and use Close_Gate and Open_Gate to hold the archive's folder
    // access back.
    std::shared_ptr<Counting_File_System> files = std::make_shared<Counting_File_System>();

    Records_Rig()
    {
        // Every call the client archive makes is counted.
        context->CFG_Files.Clients.Set_File_System(files);
        window->Create_Dialogs();
        // The path is an absolute folder under the rig's directory; mkpath creates it before any
        // client file is written.
        context->App_Settings.CFG_File_Path = Folder();
        QDir().mkpath(Folder());
        // There are four clients. OLD has a car model and owner name, S1 has car model, date and
        // PG_Delay, M7 has an address and comments, and EMPTY has no content but still counts as a
        // row in the database tests.
        Add("OLD.cfg", Line("Car_Model", "Volga") + Line("User_Name", "Old owner"));
        Add("S1.cfg", Line("Car_Model", "Sedan 2.0") + Line("Date_Save", "17.03.2009") + Line("PG_Delay", "9"));
        // The comment value holds bytes 0x1d 0x1a between the two lines. The database dialog shows
        // them as a single newline, while Config_Data keeps them raw.
        Add("M7.cfg", Line("User_Address", "Main street 1") + Line("Car_Comments", "line 1\x1d\x1aline 2"));
        Add("EMPTY.cfg", "");
        // OLD.cfg is the current client; releasing an empty search brings it back.
        context->App_Settings.CFG_File_Name = "OLD.cfg";
    }
    QString Folder() const { return dir.path() + "/Config"; }
    void Add(const QString& name, const QByteArray& text) { Write_File(Folder() + "/" + name, text); }
    Configuration_Page* Tab() const { return window->findChild<Configuration_Page*>(); }
    void Show_Client_Rows()
    {
        // Shows the configuration tab and selects option 13 of its page, where the client search
        // controls are checked.
        Pages()->setCurrentWidget(Find("TabSheet_Configuration"));
        Tab()->Select_Option(13);
        Settle();
    }
    QLineEdit* Box() const { return Find<QLineEdit>("Edit_CFG_User_Find"); }
    // Events handled and the clock moved on until done() holds.
    bool Pump_Until(const std::function<bool()>& done, int limit_ms = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > limit_ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.Advance(5);
        }
        return true;
    }
    // The archive's background scan has ended.
    bool Archive_Kept() { return Pump_Until([this]() { return !context->CFG_Files.Clients.Scanning(); }); }
    // Keys typed into the focused widget as the installer types them.
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }
    // Sends presses only, with no release, to whichever widget has focus.
    void Backspace(int times)
    {
        for (int i = 0; i < times; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(QLatin1String(name)); }
    // Reads the label's WindowText palette colour, which the tests compare with the colour
    // constants below.
    QColor Colour(const char* label) const
    {
        return Find<QLabel>(QLatin1String(label))->palette().color(QPalette::WindowText);
    }
};

// In these tests Blue marks the label of the field the search text matched, Black an unmatched
// field, and Red the car-number label when no number match is shown.
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

TEST(Client_Search_Form, Find_Attaches_The_Found_Clients_Car_Data_And_Keeps_The_Parameters)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    Configuration_Class& config = rig.context->Config_Data;
    // PG_Delay is set in memory before searching. S1 holds 9, so the value still being 33 shows
    // that the search copied only car and owner fields.
    config.PG_Delay = 33;
    EXPECT_FALSE(rig.Box()->isVisible());
    EXPECT_FALSE(rig.Button("Button_CFG_User_Again")->isEnabled());
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Num"), Red);

    // Find starts the archive scan, makes the box visible, enables Again and disables New.
    rig.Button("Button_CFG_User_Find")->click();
    ASSERT_TRUE(rig.Archive_Kept());
    EXPECT_TRUE(rig.Box()->isVisible());
    EXPECT_TRUE(rig.Button("Button_CFG_User_Again")->isEnabled());
    EXPECT_FALSE(rig.Button("Button_CFG_User_New")->isEnabled());

    // "sed" matches S1's "Sedan 2.0" regardless of case. The car-number edit shows the file name
    // without ".cfg".
    rig.Box()->setText("sed");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "S1.cfg");
    EXPECT_EQ(config.Car_Model, "Sedan 2.0");
    EXPECT_EQ(config.Date_Save, "17.03.2009");
    EXPECT_EQ(config.User_Name, "");
    EXPECT_EQ(config.PG_Delay, 33) << "the search takes car and owner data only";
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_CFG_Car_Num")->text(), "S1");
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Model"), Blue);
    EXPECT_EQ(rig.Colour("Label_CFG_Owner_Name"), Black);
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Num"), Red);
    // The only match: Again finds it again.
    rig.Button("Button_CFG_User_Again")->click();
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "S1.cfg");

    // "MAIN" matches M7's address regardless of case; fields from the previous match are cleared.
    rig.Box()->setText("MAIN");
    EXPECT_EQ(config.User_Address, "Main street 1");
    EXPECT_EQ(config.Car_Model, "");
    EXPECT_EQ(rig.Colour("Label_CFG_Owner_Address"), Blue);
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Model"), Black);

    // With no match, the current file name and the car and owner fields are emptied.
    rig.Box()->setText("nobody");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "");
    EXPECT_EQ(config.User_Address, "");
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_CFG_Car_Num")->text(), "");

    // Released with an empty car number: the client of before comes back.
    rig.Button("Button_CFG_User_Find")->click();
    EXPECT_FALSE(rig.Box()->isVisible());
    EXPECT_EQ(rig.Box()->text(), "");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "OLD.cfg");
    EXPECT_EQ(config.User_Name, "Old owner");
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_CFG_Car_Num")->text(), "OLD");
    EXPECT_EQ(config.PG_Delay, 33);
}

TEST(Client_Search_Form, Released_With_A_Number_Keeps_The_Found_Client_And_New_Clears)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    rig.Button("Button_CFG_User_Find")->click();
    ASSERT_TRUE(rig.Archive_Kept());
    rig.Box()->setText("M7");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "M7.cfg");
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Num"), Blue);
    rig.Button("Button_CFG_User_Find")->click();
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "M7.cfg");
    EXPECT_EQ(rig.Colour("Label_CFG_Car_Num"), Red);
    rig.Button("Button_CFG_User_New")->click();
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "");
    EXPECT_EQ(rig.context->Config_Data.User_Address, "");
    EXPECT_EQ(QApplication::focusWidget(), rig.Find<QLineEdit>("Edit_CFG_Car_Num"));
}

TEST(Client_Database_Form, Archive_Lists_Sorts_Shows_Comments_And_Loads_The_Chosen_Client)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    // The database dialog is fetched by class name from the dialog shell. Load stays disabled
    // until rows exist.
    auto* dialog = qobject_cast<TForm_DTB*>(rig.window->Dialogs()->Dialog("TForm_DTB"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(rig.Find<QPushButton>("Button_DTB_Load")->isEnabled());
    rig.Button("Button_CFG_User_Archive")->click();
    QApplication::setActiveWindow(dialog);
    rig.Settle();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Clients database");
    auto* view = dialog->findChild<QTableView*>("ListView_DTB");
    // The first opening finds nothing kept yet: the rows come in as the scan reads them.
    ASSERT_TRUE(rig.Pump_Until([&]() { return view->model()->rowCount() == 4; }));
    EXPECT_TRUE(rig.Find<QPushButton>("Button_DTB_Load")->isEnabled());
    // The comments column is hidden in the table; comments appear in the memo instead.
    EXPECT_TRUE(view->isColumnHidden(Client_List::Comments_Column));

    // Clicking header section 0 sorts by car number ascending, giving EMPTY, M7, OLD, S1.
    Q_EMIT view->horizontalHeader()->sectionClicked(0);
    QStringList numbers;
    for (int r = 0; r < 4; ++r)
        numbers << view->model()->index(r, 0).data().toString();
    EXPECT_EQ(numbers, (QStringList{"EMPTY", "M7", "OLD", "S1"}));
    EXPECT_EQ(view->model()->headerData(4, Qt::Horizontal).toString(), "Installation date");

    // The cells are accessible items with their texts.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // After sorting, row 3 is S1 and column 1 holds its car model.
    QAccessibleInterface* cell = table->tableInterface()->cellAt(3, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Sedan 2.0");

    // Row 1 is M7; its raw comment bytes appear in the memo as one newline.
    view->selectRow(1);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("Memo_DTB_Comments")->toPlainText(), "line 1\nline 2");
    view->selectRow(3);
    // Load on row 3 closes the dialog and loads S1 in full, including PG_Delay 9 from the file,
    // while leaving the path unchanged.
    rig.Find<QPushButton>("Button_DTB_Load")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "S1.cfg");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Path, rig.Folder());
    EXPECT_EQ(rig.context->Config_Data.PG_Delay, 9);
    EXPECT_EQ(rig.context->Config_Data.Car_Model, "Sedan 2.0");
}

TEST(Client_Search_Form, Keys_Typed_Into_The_Search_Box_Read_Nothing_From_The_Folder)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    Configuration_Class& config = rig.context->Config_Data;
    rig.Button("Button_CFG_User_Find")->click();
    ASSERT_EQ(QApplication::focusWidget(), rig.Box());
    ASSERT_TRUE(rig.Archive_Kept());
    // The call count is taken after the scan. Typing, Backspace and Again must not add to it.
    const int calls = rig.files->Calls();
    ASSERT_GT(calls, 0);

    rig.Type("sed");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "S1.cfg");
    EXPECT_EQ(config.Car_Model, "Sedan 2.0");
    EXPECT_EQ(config.Date_Save, "17.03.2009");
    // Three backspaces empty the box, so no client stays chosen.
    rig.Backspace(3);
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "");
    rig.Type("MAIN");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "M7.cfg");
    EXPECT_EQ(config.User_Address, "Main street 1");
    EXPECT_EQ(config.Car_Comments, "line 1\x1d\x1aline 2");
    EXPECT_EQ(rig.Colour("Label_CFG_Owner_Address"), Blue);
    rig.Button("Button_CFG_User_Again")->click();
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "M7.cfg");
    // "MAINx" matches nothing, so the file name is cleared.
    rig.Type("x");
    EXPECT_EQ(rig.context->App_Settings.CFG_File_Name, "");
    EXPECT_EQ(rig.files->Calls(), calls) << "keystrokes and Again searched the kept clients only";
}

TEST(Client_Database_Form, Shows_The_Kept_List_At_Once_And_Follows_Another_Stations_Saves_In_Place)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    auto* dialog = qobject_cast<TForm_DTB*>(rig.window->Dialogs()->Dialog("TForm_DTB"));
    ASSERT_NE(dialog, nullptr);
    auto* view = dialog->findChild<QTableView*>("ListView_DTB");
    auto* progress = dialog->findChild<QProgressBar*>("ProgressBar_DTB_Refresh");
    ASSERT_NE(progress, nullptr);
    auto open = [&]() {
        rig.Button("Button_CFG_User_Archive")->click();
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
    };
    open();
    // The first opening waits until all four rows are present and the progress bar has hidden.
    ASSERT_TRUE(rig.Pump_Until([&]() { return view->model()->rowCount() == 4 && !progress->isVisible(); }));
    dialog->close();
    QApplication::setActiveWindow(rig.window.get());
    rig.Settle();

    // Opened again while the folder is slow to answer: the kept rows at
    // once, marked as being refreshed.
    rig.files->Close_Gate();
    open();
    EXPECT_EQ(view->model()->rowCount(), 4);
    EXPECT_TRUE(progress->isVisible());
    // Selects the row whose position in the dialog's list holds OLD.cfg.
    view->selectRow(int(std::find_if(dialog->List().Rows().begin(), dialog->List().Rows().end(),
                                     [](const Client_Entry_Ptr& e) { return e->File_Name == "OLD.cfg"; }) -
                        dialog->List().Rows().begin()));
    // Meanwhile another station adds a client and changes one.
    ASSERT_TRUE(Atomic_Save(rig.Folder() + "/N1.cfg", Line("Car_Model", "Niva")).Ok);
    ASSERT_TRUE(Atomic_Save(rig.Folder() + "/OLD.cfg", Line("Car_Model", "Volga 2") + Line("User_Name", "New owner")).Ok);
    // Opening the gate lets the held refresh read the new N1 file and the changed OLD file.
    rig.files->Open_Gate();
    auto cells = [&](int column) {
        QStringList texts;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            texts << view->model()->index(r, column).data().toString();
        return texts;
    };
    ASSERT_TRUE(rig.Pump_Until([&]() { return cells(0).contains("N1") && cells(1).contains("Volga 2"); }));
    ASSERT_TRUE(rig.Pump_Until([&]() { return !progress->isVisible(); }));
    // In place: the selection stays on the changed client.
    const QModelIndex selected = view->selectionModel()->currentIndex();
    EXPECT_EQ(view->model()->index(selected.row(), 0).data().toString(), "OLD");
    EXPECT_EQ(view->model()->index(selected.row(), 5).data().toString(), "New owner");

    // The folder is watched: a later save at another station comes in
    // without any step here.
    ASSERT_TRUE(rig.context->CFG_Files.Clients.Watching());
    ASSERT_TRUE(Atomic_Save(rig.Folder() + "/N2.cfg", Line("Car_Model", "Lada")).Ok);
    EXPECT_TRUE(rig.Pump_Until([&]() { return cells(0).contains("N2"); }));
    EXPECT_EQ(rig.files->in_main_thread, 0);
}

TEST(Client_Database_Form, A_Save_Over_A_File_Another_Station_Changed_Asks_First)
{
    Records_Rig rig;
    rig.Show_Client_Rows();
    QStringList asked;
    bool overwrite = false;
    // The Ask hook records each question and answers with the current value of overwrite.
    Replace_Owner(rig.window->CFG_Dialogs.Ask, [&](QWidget*, const QString& question) {
        asked << question;
        return overwrite;
    });
    // The current client is loaded here; then another station saves it.
    ASSERT_TRUE(rig.context->CFG_Files.Load());
    EXPECT_EQ(rig.context->Config_Data.User_Name, "Old owner");
    const QByteArray theirs = Line("Car_Model", "Volga") + Line("User_Name", "Their owner");
    ASSERT_TRUE(Atomic_Save(rig.Folder() + "/OLD.cfg", theirs).Ok);
    // The file changed on disk after loading, so Save asks once, naming the file's full path.
    // Answering No leaves the other station's bytes untouched.
    rig.Find<QPushButton>("Button_CFG_Save")->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(rig.Folder() + "/OLD.cfg")) << asked[0].toStdString();
    EXPECT_EQ(Read_All(rig.Folder() + "/OLD.cfg"), theirs) << "No: nothing saved";
    overwrite = true;
    // Answering yes writes this station's data, so User_Name is again "Old owner".
    rig.Find<QPushButton>("Button_CFG_Save")->click();
    ASSERT_EQ(asked.size(), 2);
    Ini_File saved;
    ASSERT_TRUE(saved.Ini_Load(rig.Folder() + "/OLD.cfg"));
    EXPECT_EQ(saved.Ini_Read_Text("User_Name"), "Old owner");
    // Saved here last: the next save asks nothing.
    rig.Find<QPushButton>("Button_CFG_Save")->click();
    EXPECT_EQ(asked.size(), 2);
}

TEST(CFG_Diff_Form, After_Connecting_The_Report_Waits_For_The_Users_Choice)
{
    Records_Rig rig;
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Car_Num = Sim_Ecu_Store::Make_Car_Num("AB123");
    // The tests compare only the low byte, 0x14, which is 20, against the file's 9.
    store.Parameters['_'] = 0x8014;   // PG_Delay 20
    rig.ecu->Set_Store(store);
    rig.Add("AB123.cfg", Line("PG_Delay", "9") + Line("User_Name", "Ann"));
    ASSERT_TRUE(rig.Connect());
    auto* report = rig.window->findChild<TForm_CFG_Diff*>();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return report->isVisible(); }, 15000));
    auto* list = report->findChild<QTableWidget*>("ListView_CFG_Diff");
    // A single row is expected, for PG_Delay: ECU value 20, file value 9.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "PG_Delay");
    EXPECT_EQ(list->item(0, 1)->text(), "20");
    EXPECT_EQ(list->item(0, 2)->text(), "9");
    // Nothing goes to the ECU while the report waits.
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.ecu->Store().Parameters.at('_') & 0xFF, 0x14);
    EXPECT_EQ(Read_All(rig.Folder() + "/AB123.cfg"), Line("PG_Delay", "9") + Line("User_Name", "Ann"));

    // Write hides the report and sends the file's 9 to the ECU within 20 s of rig time;
    // Config_Data then holds 9 too.
    report->findChild<QPushButton*>("Button_CFG_Diff_Write")->click();
    EXPECT_FALSE(report->isVisible());
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return (rig.ecu->Store().Parameters.at('_') & 0xFF) == 9; }, 20000));
    EXPECT_EQ(rig.context->Config_Data.PG_Delay, 9);
}

TEST(CFG_Diff_Form, Keep_Puts_The_ECUs_Values_Into_The_File)
{
    Records_Rig rig;
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Car_Num = Sim_Ecu_Store::Make_Car_Num("AB123");
    store.Parameters['_'] = 0x8014;
    rig.ecu->Set_Store(store);
    rig.Add("AB123.cfg", Line("PG_Delay", "9"));
    ASSERT_TRUE(rig.Connect());
    auto* report = rig.window->findChild<TForm_CFG_Diff*>();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return report->isVisible(); }, 15000));
    // Keep waits until the link has no pending request. The file then reads PG_Delay 20, the ECU
    // keeps 0x14, and a History/AB123 entry exists in the folder.
    report->findChild<QPushButton*>("Button_CFG_Diff_Keep")->click();
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.Pending_Request() == 0; }, 5000));
    Ini_File saved;
    ASSERT_TRUE(saved.Ini_Load(rig.Folder() + "/AB123.cfg"));
    EXPECT_EQ(saved.Ini_Read_Int("PG_Delay"), 20);
    EXPECT_EQ(rig.ecu->Store().Parameters.at('_') & 0xFF, 0x14);
    EXPECT_TRUE(QFileInfo::exists(rig.Folder() + "/History/AB123"));
}

} // namespace
