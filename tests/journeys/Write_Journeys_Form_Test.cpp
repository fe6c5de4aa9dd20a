// Journeys whose end is a write into the ECU: every edit the screen shows
// must reach it, whatever else runs on the link at the time.

#include "Journey_Rig.h"

#include "autocal/Quorel_AutoCLB.h"
#include "calibration/Quorel_Default_Factors.h"
#include "calibration/Quorel_Factor_Grids.h"
#include "config/Quorel_Config_Codec.h"
#include "language/Quorel_Text.h"
#include "sim/Quorel_Sim_Store.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

// Non-polling frames written since index from.
int Frames_Of_Lists(const Journey_Rig& rig, size_t from)
{
    int n = 0;
    for (int c : rig.Commands(from))
        n += c != 0x31;
    return n;
}

// The installer's first change of the day goes out whole (T on the
// Configuration tab). From then on every write also saves the car's file,
// the step that once dropped a request posted meanwhile.
void First_Whole_Write(Journey_Rig& rig)
{
    rig.Tab(Tab_Id::Configuration);
    rig.Key(Qt::Key_T, "t");
    ASSERT_TRUE(rig.Idle());
    ASSERT_TRUE(QFile::exists(rig.dir.filePath("Config/AB123.cfg")));
}

// Selects a point by its digit and moves it one step with an arrow key, let
// go at once: with "Transmit_Now" the map goes out.
void Move_Point(Journey_Rig& rig, int point, int arrow)
{
    rig.Key(Qt::Key_0 + point, QString::number(point));
    rig.Key(arrow);
}

const QByteArray Car_File_Ini = "Transmit_Now True\r\n";

// An ECU that holds its car's number: the car's file is the current one.
Sim_Ecu_Config Car_AB123()
{
    Sim_Ecu_Config config;
    config.Car_Num = "AB123";
    return config;
}

TEST(Write_Journeys, A_Map_Edit_Made_At_Any_Step_Of_A_Map_Write_Reaches_The_ECU)
{
    Journey_Rig rig(Car_File_Ini, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_NO_FATAL_FAILURE(First_Whole_Write(rig));
    rig.Tab(Tab_Id::Calibration);
    // A map write alone: how many frames its list has.
    size_t from = rig.port->Writes().size();
    Move_Point(rig, 2, Qt::Key_Up);
    ASSERT_TRUE(rig.Idle());
    const int frames = Frames_Of_Lists(rig, from);
    ASSERT_GE(frames, 2) << "announcement and map at least";
    // The second move comes before each of them in turn, and after the last.
    for (int step = 0; step <= frames; ++step) {
        SCOPED_TRACE(step);
        Move_Point(rig, 4, Qt::Key_Up);
        from = rig.port->Writes().size();
        ASSERT_TRUE(rig.Run_Until([&] { return Frames_Of_Lists(rig, from) >= step; }, 5000));
        Move_Point(rig, 6, step % 2 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_TRUE(rig.Idle());
        rig.Run(1500);
        EXPECT_EQ(rig.ecu->Store().Map, rig.context->Calibration.Map_Payload());
    }
}

// Two more edits while a map write is on the line: both posts wait behind
// it (the second merges with the first), and the map the screen shows last
// is the one the ECU keeps.
TEST(Write_Journeys, Two_Map_Edits_Made_While_A_Map_Write_Is_In_Flight_Leave_The_Last_Map_In_The_ECU)
{
    Journey_Rig rig(Car_File_Ini, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_NO_FATAL_FAILURE(First_Whole_Write(rig));
    rig.Tab(Tab_Id::Calibration);
    const size_t from = rig.port->Writes().size();
    Move_Point(rig, 2, Qt::Key_Up);
    const QByteArray first = rig.context->Calibration.Map_Payload();
    // The first write has announced its map; the map itself is not out yet.
    ASSERT_TRUE(rig.Run_Until([&] { return rig.Count(0x23, from) >= 1; }, 5000));
    ASSERT_EQ(rig.Count(0x3C, from), 0);
    Move_Point(rig, 4, Qt::Key_Up);
    Move_Point(rig, 6, Qt::Key_Down);
    const QByteArray last = rig.context->Calibration.Map_Payload();
    ASSERT_NE(last, first);
    ASSERT_TRUE(rig.Idle());
    rig.Run(1500);
    ASSERT_TRUE(rig.Idle());
    EXPECT_GE(rig.Count(0x3C, from), 2);
    EXPECT_EQ(rig.ecu->Store().Map, last);
    EXPECT_EQ(rig.context->Calibration.Map_Payload(), last);
}

TEST(Write_Journeys, A_Parameter_Typed_While_The_Whole_Configuration_Goes_Out_Reaches_The_ECU)
{
    Journey_Rig rig(Car_File_Ini, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_NO_FATAL_FAILURE(First_Whole_Write(rig));
    rig.Option(1);   // petrol to gas
    const size_t from = rig.port->Writes().size();
    rig.Key(Qt::Key_T, "t");
    // The whole configuration is on its way: a new switch-over speed is typed.
    ASSERT_TRUE(rig.Run_Until([&] { return rig.Count(0x3B, from) == 1; }, 5000));
    ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_CFG_PG_RPM"));
    const int typed = rig.context->Config_Data.PG_RPM + 300;
    rig.Type(QString::number(typed));
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.context->Config_Data.PG_RPM, typed);
    ASSERT_TRUE(rig.Idle());
    rig.Run(3000);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.ECU_Parameter('I'), Encode_RPM(typed));
}

TEST(Write_Journeys, A_Map_Edit_Made_During_A_Parameter_Write_Reaches_The_ECU)
{
    Journey_Rig rig(Car_File_Ini, Car_AB123());
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_NO_FATAL_FAILURE(First_Whole_Write(rig));
    rig.Option(1);
    ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_CFG_PG_RPM"));
    const int typed = rig.context->Config_Data.PG_RPM + 200;
    rig.Type(QString::number(typed));
    rig.Key(Qt::Key_Return);
    const size_t from = rig.port->Writes().size();
    // The parameter's write begins; meanwhile a point is moved.
    ASSERT_TRUE(rig.Run_Until([&] { return rig.Count(0x23, from) == 1; }, 5000));
    rig.Tab(Tab_Id::Calibration);
    Move_Point(rig, 3, Qt::Key_Up);
    ASSERT_TRUE(rig.Idle());
    rig.Run(3000);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.ECU_Parameter('I'), Encode_RPM(typed));
    EXPECT_EQ(rig.ecu->Store().Map, rig.context->Calibration.Map_Payload());
}

// "Clear" beside the gas emergency counter clears it in the ECU: the
// service command carries bit 1, and the next identification reads 0.
TEST(Write_Journeys, Clearing_The_Gas_Emergency_Counter_Clears_It_In_The_ECU)
{
    Sim_Ecu_Config config;
    config.Gas_Accident_Count = 7;
    Journey_Rig rig({}, config);
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    rig.Option(1);
    auto* count = rig.Find<QLineEdit>("Edit_CFG_PG_GAS_Accident_Cnt");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "7");
    const size_t from = rig.port->Writes().size();
    rig.Click("Button_CFG_PG_GAS_Accident_Clr");
    EXPECT_EQ(count->text(), "0");
    ASSERT_TRUE(rig.Idle());
    bool cleared = false;
    for (size_t i = from; i < rig.port->Writes().size(); ++i) {
        const QByteArray& w = rig.port->Writes()[i].bytes;
        if (w.size() >= 4 && quint8(w[1]) == 0x24)
            cleared = cleared || (quint8(w[3]) & 0x02);
    }
    EXPECT_TRUE(cleared) << "the service command carries the counter's bit";
    EXPECT_EQ(rig.ecu->Config().Gas_Accident_Count, 0);

    // The next connection reads the counter again: it stays 0.
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->Link.ECU_Connected; }));
    rig.Silence(false);
    ASSERT_TRUE(rig.Connected_And_Polling(30000));
    EXPECT_EQ(count->text(), "0");
}

// Answers the next question box with a button, as the installer does.
void Answer_Next_Question(QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, [answer]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(answer)->click();
    });
}

// Hundredths of a table text such as "1,35" or "0.69".
int Hundredths(const char* text)
{
    const QString t = QString::fromLatin1(text).replace(',', '.');
    return int(std::lround(t.toDouble() * 100));
}

// The factory reset of the password dialog puts the factory tables into the
// ECU's grids, each pressure factor x as the smallest byte b with b / 128 >= x.
TEST(Write_Journeys, The_Factory_Reset_Writes_The_Factory_Grids)
{
    Sim_Ecu_Config config;
    config.Password = "4321";
    config.Password_Owner = "01.02.2024/Other workshop";
    Journey_Rig rig({}, config);
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Factors.fill(char(77));   // another installation's grids
    rig.ecu->Set_Store(store);
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_FALSE(rig.context->Password.Configuration_Access) << "a password this computer does not know";
    auto* reset = rig.Find<QAbstractButton>("Button_PSW_Default");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isVisible());
    Answer_Next_Question(QMessageBox::Yes);
    reset->click();
    rig.Settle();
    ASSERT_TRUE(rig.Idle(30000));
    rig.Run(2000);

    const Factor_Grids& grids = rig.context->Grids;
    const QByteArray& bytes = rig.ecu->Store().Factors;
    int offset = 0, checked = 0;
    for (Grid_Kind kind : {Grid_Kind::Pressure_Factor, Grid_Kind::Gas_Offset, Grid_Kind::Petrol_Offset}) {
        const Default_Factor_Table& table = Default_Table(kind);
        for (int r = 1; r <= grids.Rows(kind); ++r)
            for (int c = 1; c <= grids.Columns(kind); ++c, ++offset) {
                const char* text = table.Text(c, r);
                if (!text)
                    continue;
                const int h = Hundredths(text);
                const int expected = kind == Grid_Kind::Pressure_Factor ? (h * 128 + 99) / 100 : h;
                ASSERT_LT(offset, bytes.size());
                EXPECT_EQ(quint8(bytes[offset]), expected) << int(kind) << " cell " << c << "," << r << " " << text;
                ++checked;
            }
    }
    EXPECT_GT(checked, 100);
}

// Default on the Configuration tab, then T: the grids on the wire follow the
// factory tables by the same rule; a cell read from the ECU and left alone
// goes back as the byte it was read as.
TEST(Write_Journeys, Default_Grids_Go_Out_By_The_Rounding_Up_Rule_And_Read_Cells_Keep_Their_Byte)
{
    Journey_Rig rig;
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Factors[0] = char(139);   // shows "1.09", as 140 would
    rig.ecu->Set_Store(store);
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    // Another grid cleared: the tables go out with the next T.
    rig.Option(11);
    rig.Click("Button_CFG_Factor_Clear");
    const size_t from = rig.port->Writes().size();
    rig.Key(Qt::Key_T, "t");
    ASSERT_TRUE(rig.Idle());
    ASSERT_EQ(rig.Count(0x3D, from), 1) << "the grids went out";
    EXPECT_EQ(quint8(rig.ecu->Store().Factors[0]), 139) << "a cell read and left alone keeps its byte";

    rig.Key(Qt::Key_D, "d");
    EXPECT_EQ(rig.context->Grids.Cell(Grid_Kind::Pressure_Factor, 1, 1), "1,35") << "the factory table's text";
    rig.Key(Qt::Key_T, "t");
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(quint8(rig.ecu->Store().Factors[0]), 173) << "1.35 x 128 = 172.8, rounded up";
    const int columns = rig.context->Grids.Columns(Grid_Kind::Pressure_Factor);
    int differing = 0;
    for (int r = 1; r <= rig.context->Grids.Rows(Grid_Kind::Pressure_Factor); ++r)
        for (int c = 1; c <= columns; ++c) {
            const char* text = Default_Table(Grid_Kind::Pressure_Factor).Text(c, r);
            if (text && quint8(rig.ecu->Store().Factors[(r - 1) * columns + (c - 1)])
                            != (Hundredths(text) * 128 + 99) / 100)
                ++differing;
        }
    EXPECT_EQ(differing, 0);
}

// Auto-calibration through a lost link: the loss says so and waits; when
// the ECU is back the stop program runs: the starting map goes back into
// the ECU, the stopped prompt, all injectors on petrol without the
// auto-calibration flag. Reconnected to an ECU whose password this computer
// does not know, "Step by step" stays locked with the tabs.
TEST(Write_Journeys, An_Auto_Calibration_Cut_By_A_Lost_Link_Ends_With_Its_Stop_Program)
{
    Journey_Rig rig;
    rig.ecu->Engine().Ambient_C = Sim_Engine::Warm_Temperature_C;
    rig.ecu->Engine().Set_True_Gas_Factor(1.30);
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(3000);   // the averaging fills
    const QByteArray start_map = rig.ecu->Store().Map;
    rig.Tab(Tab_Id::AutoCalibration);
    const size_t from = rig.port->Writes().size();
    rig.Click("Button_ACB_StartStop");
    Auto_Calibration& acb = rig.context->ACB;
    ASSERT_TRUE(acb.Running());
    ASSERT_TRUE(rig.Run_Until([&] { return rig.Count(0x3C, from) >= 3 && rig.ecu->Store().Map != start_map; },
                              10 * 60 * 1000));

    Sim_Ecu_Store store = rig.ecu->Store();
    store.Password_Block = Sim_Ecu_Store::Make_Password_Block("4321", "01.02.2024/Other workshop");
    rig.ecu->Set_Store(store);
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->Link.ECU_Connected; }));
    auto* prompt = rig.Find<QLabel>("Label_ACB_Prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), Text("ACB_Prompt_Connect"));
    EXPECT_EQ(acb.Gauge_Progress(), 0);
    EXPECT_TRUE(acb.Running()) << "a loss does not stop the run";
    rig.Run(20000);
    EXPECT_TRUE(acb.Running()) << "it waits for the ECU";

    rig.Silence(false);
    const size_t back = rig.port->Writes().size();
    ASSERT_TRUE(rig.Run_Until([&] { return rig.context->Link.ECU_Connected; }, 30000));
    ASSERT_TRUE(rig.Run_Until([&] { return !acb.Running(); }, 60000));
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.ecu->Store().Map, start_map) << "the starting map is back in the ECU";
    EXPECT_EQ(rig.context->Calibration.Map_Payload(), start_map);
    EXPECT_EQ(prompt->text(), Text("ACB_Prompt_Stoped"));
    int petrol_requests = 0;
    for (size_t i = back; i < rig.port->Writes().size(); ++i) {
        const QByteArray& w = rig.port->Writes()[i].bytes;
        if (w.size() >= 4 && quint8(w[1]) == 0x22 && quint8(w[3]) == 1)
            ++petrol_requests;
    }
    EXPECT_GE(petrol_requests, 1) << "all on petrol, the auto-calibration flag off";
    EXPECT_FALSE(rig.context->Password.Configuration_Access);
    auto* wizard = rig.Find<QAbstractButton>("Button_Step_by_Step");
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->isEnabled()) << "the password keeps the wizard locked after the run";
}

// A shift that would take a factor to 2.00 is not made: the map goes out
// unchanged and the step starts again; the run goes on until stopped.
TEST(Write_Journeys, An_Auto_Calibration_That_Cannot_Shift_Sends_The_Map_Unchanged_And_Goes_On)
{
    Journey_Rig rig("ACB_Default_CLB False\r\nACB_Animate False\r\n");
    rig.ecu->Engine().Ambient_C = Sim_Engine::Warm_Temperature_C;
    rig.ecu->Engine().Set_True_Gas_Factor(1.60);
    // Too lean at idle, and the last point already at 1.995.
    Calibration_Map high;
    high.Set_Default_Map();
    high.Factor.fill(11000);
    high.Factor[8] = 19950;
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Map = high.Map_Payload();
    rig.ecu->Set_Store(store);
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(3000);
    rig.Tab(Tab_Id::AutoCalibration);
    const size_t from = rig.port->Writes().size();
    std::vector<int> shifts;
    QObject::connect(&rig.context->ACB, &Auto_Calibration::Map_Shifted, [&](int d) { shifts.push_back(d); });
    rig.Click("Button_ACB_StartStop");
    // The starting map, then the same map again after each failed shift.
    ASSERT_TRUE(rig.Run_Until([&] { return rig.Count(0x3C, from) >= 3; }, 10 * 60 * 1000));
    EXPECT_TRUE(rig.context->ACB.Running());
    EXPECT_TRUE(shifts.empty());
    EXPECT_EQ(rig.ecu->Store().Map, high.Map_Payload());
    EXPECT_FALSE(rig.context->Link.Messages.Shown()) << "nothing failed";
    rig.Click("Button_ACB_StartStop");
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->ACB.Running(); }, 60000));
    EXPECT_EQ(rig.context->ACB.Last_Stop(), Auto_Calibration::Stop_Reason::User);
}

} // namespace
