// An hour on the virtual clock: live polling with configuration, map and
// grid writes at random moments, against an ECU that corrupts some of its
// answers, loses its port and falls silent now and then. Afterwards the
// ECU must hold what the program believes it wrote, and every loss must
// have been over within 6 s of the ECU's return.

#include "Connect_Rig.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Config_Codec.h"
#include "files/Quorel_CFG_Save.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Ini.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

namespace {

constexpr qint64 Soak_Ms = 3600 * 1000;
constexpr qint64 Slot_Ms = Soak_Ms / 20;   // one fault in each
constexpr qint64 Reconnect_Goal_Ms = 6000;
constexpr int Corrupt_Per_Mille = 20;

enum class Fault_Kind { Port_Loss, Silence };

struct Fault
{
    Fault_Kind kind = Fault_Kind::Port_Loss;
    qint64 armed_at = 0;       // from here on it waits for a write (or starts)
    bool at_write = false;     // starts while a block is being written
    qint64 length = 0;
    qint64 started = -1;
    qint64 returned = -1;      // the ECU is back
    qint64 reconnected = -1;   // the program has declared it connected again
    bool connection_lost = false;
};

enum class Job_Kind { Parameter, Configuration, Map, Grids };

// One write the installer asked for, and what the ECU should hold after it.
struct Write_Job
{
    Job_Kind kind = Job_Kind::Parameter;
    qint64 posted = 0;
    std::map<quint8, quint16> parameters;   // code -> the two bytes as written
    QByteArray map;                         // the map frame's data bytes
    QByteArray factors;                     // the correction tables' bytes
};

struct Soak_Figures
{
    int writes_asked = 0;
    int writes_done = 0;        // acknowledged, and the ECU holds them
    int writes_reported = 0;    // cut off by a fault, and the message said so
    int writes_lost = 0;        // acknowledged but not held, or cut off unreported
    int writes_wrong = 0;       // the ECU holds something else than what was written
    int corrupted_answers = 0;
    int script_errors = 0;
    std::vector<qint64> reconnects;
};

const char* Kind_Name(Job_Kind kind)
{
    switch (kind) {
    case Job_Kind::Parameter: return "parameter";
    case Job_Kind::Configuration: return "configuration";
    case Job_Kind::Map: return "map";
    case Job_Kind::Grids: return "grids";
    }
    return "?";
}

// Every field of a record as a configuration file holds it, a line each.
QStringList Record_Text(const Configuration_Class& config, const Calibration_Map& map)
{
    Ini_File ini;
    Write_CFG_Keys(ini, config, map, {});
    return QString::fromLatin1(ini.Serialise()).split(QStringLiteral("\r\n"));
}

class Fault_Soak
{
public:
    explicit Fault_Soak(quint32 seed)
        : rig_({}, QByteArray("Transmit_Now True\r\n")), random_(seed), context_(*rig_.context)
    {
        Sim_Faults faults;
        faults.Corrupt_Per_Mille = Corrupt_Per_Mille;
        faults.Corrupt_Seed = seed;
        rig_.ecu->Set_Faults(faults);

        Link_Events& events = context_.Link.Events;
        QObject::connect(&events, &Link_Events::Connected, [this]() { Connected(); });
        QObject::connect(&events, &Link_Events::ECU_Controls_Enabled, [this](bool on) { controls_enabled_ = on; });
        QObject::connect(&events, &Link_Events::Disconnected, [this]() { Disconnected(); });
        QObject::connect(&events, &Link_Events::Configuration_Written, [this]() { Written(); });
        QObject::connect(&events, &Link_Events::Block_Written, [this](quint8) { Block_Built(); });
        QObject::connect(&events, &Link_Events::Show_Message, [this](int kind, const QString& text, int) {
            if (text == QLatin1String("Error_CFG_Transmitt"))
                transmit_told_at_ = rig_.clock.Now_Ms();
            if (kind == Message_Window::Kind_Text && text.startsWith(QLatin1String("Error In Script")))
                ++figures_.script_errors;
        });
    }

    Soak_Figures Run()
    {
        Plan_Faults();
        rig_.Open();
        Schedule_Next_Write();
        rig_.clock.Advance_To(Soak_Ms);
        // The last fault is over: the program settles, the last write ends.
        stop_writing_ = true;
        rig_.clock.Advance_Until([this]() { return context_.Link.ECU_Connected && !job_; }, 60000);
        rig_.clock.Advance(5000);
        figures_.corrupted_answers = rig_.ecu->Answers_Corrupted();
        return figures_;
    }

    const std::vector<Fault>& Faults() const { return faults_; }
    bool Connected_At_End() const { return context_.Link.ECU_Connected; }

    // What the ECU holds against what the program holds now: lines of the
    // configuration that differ, and whether map and tables agree.
    QStringList Final_Differences() const
    {
        QStringList out;
        Configuration_Class ecu_config = context_.Config_Data;
        const QByteArray answer = QByteArray("\x1D\x35") + rig_.ecu->Store().Config_Answer(rig_.ecu->Config())
                                  + QByteArray(1, '\0');
        Decode_Configuration_Block(reinterpret_cast<const quint8*>(answer.constData()), int(answer.size()),
                                   ecu_config, &context_.Temperatures);
        const QStringList ecu_lines = Record_Text(ecu_config, context_.Calibration);
        const QStringList own_lines = Record_Text(context_.Config_Data, context_.Calibration);
        for (qsizetype i = 0; i < std::max(ecu_lines.size(), own_lines.size()); ++i) {
            const QString a = i < ecu_lines.size() ? ecu_lines[i] : QString();
            const QString b = i < own_lines.size() ? own_lines[i] : QString();
            if (a != b)
                out << QStringLiteral("ECU ") + a.simplified() + QStringLiteral(" / program ") + b.simplified();
        }
        if (Payload(Written_Block::Map) != rig_.ecu->Store().Map)
            out << QStringLiteral("calibration map");
        if (Payload(Written_Block::Correction) != rig_.ecu->Store().Factors)
            out << QStringLiteral("correction tables");
        return out;
    }

    QStringList Problems() const { return problems_; }

private:
    qint64 Now() const { return rig_.clock.Now_Ms(); }
    void Trace(const char* what) const
    {
        if (qEnvironmentVariableIsSet("SOAK_TRACE"))
            std::printf("%8lld %-12s pending %3d last %02x editor %d job %d\n", static_cast<long long>(Now()), what,
                        context_.Link.Pending_Request(), context_.Link.Frames.Sent_Frame[1],
                        int(context_.Editor.State()), job_ ? int(job_->kind) : -1);
    }

    qint64 Uniform(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random_); }

    QByteArray Payload(quint8 command) const
    {
        const auto* builder = context_.Link.Sequence.Payloads.Find(command);
        return builder ? (*builder)() : QByteArray();
    }

    // --- Faults ------------------------------------------------------------

    void Plan_Faults()
    {
        std::vector<Fault_Kind> kinds(10, Fault_Kind::Port_Loss);
        kinds.insert(kinds.end(), 10, Fault_Kind::Silence);
        std::shuffle(kinds.begin(), kinds.end(), random_);
        for (int i = 0; i < 20; ++i) {
            Fault fault;
            fault.kind = kinds[size_t(i)];
            fault.armed_at = i * Slot_Ms + Uniform(20000, 80000);
            fault.at_write = i % 2 == 0;
            // a silence must outlast the 5 s after which the loss is declared
            fault.length = fault.kind == Fault_Kind::Silence ? Uniform(6000, 40000) : Uniform(1000, 30000);
            faults_.push_back(fault);
        }
        for (size_t i = 0; i < faults_.size(); ++i) {
            rig_.clock.Call_At(faults_[i].armed_at, [this, i]() {
                if (faults_[i].at_write) {
                    waiting_fault_ = int(i);
                    // no write in the next 40 s: it starts anyway
                    rig_.clock.Call_After(40000, [this, i]() {
                        if (waiting_fault_ == int(i))
                            Start_Fault(i);
                    });
                } else {
                    Start_Fault(i);
                }
            });
        }
    }

    void Block_Built()
    {
        if (waiting_fault_ < 0)
            return;
        const size_t i = size_t(waiting_fault_);
        waiting_fault_ = -1;
        // somewhere between the frame going out and its acknowledgement
        rig_.clock.Call_After(Uniform(0, 150), [this, i]() { Start_Fault(i); });
    }

    void Start_Fault(size_t i)
    {
        if (waiting_fault_ == int(i))
            waiting_fault_ = -1;
        Fault& fault = faults_[i];
        if (fault.started >= 0)
            return;
        fault.started = Now();
        Trace(fault.kind == Fault_Kind::Silence ? "silence" : "port gone");
        active_fault_ = int(i);
        Set_Fault(fault.kind, true);
        rig_.clock.Call_After(fault.length, [this, i]() {
            Fault& f = faults_[i];
            Set_Fault(f.kind, false);
            f.returned = Now();
            // still connected: the loss was not declared, nothing to wait for
            if (context_.Link.ECU_Connected)
                problems_ << QStringLiteral("fault %1 ended without a loss of connection").arg(i + 1);
        });
    }

    void Set_Fault(Fault_Kind kind, bool on)
    {
        Sim_Faults faults = rig_.ecu->Faults();
        (kind == Fault_Kind::Port_Loss ? faults.Port_Vanished : faults.Silence) = on;
        rig_.ecu->Set_Faults(faults);
    }

    // --- Link events -------------------------------------------------------

    void Connected()
    {
        Trace("connected");
        if (active_fault_ >= 0) {
            Fault& fault = faults_[size_t(active_fault_)];
            if (fault.returned >= 0) {
                fault.reconnected = Now();
                figures_.reconnects.push_back(fault.reconnected - fault.returned);
                active_fault_ = -1;
            }
        }
    }

    void Disconnected()
    {
        Trace("disconnected");
        if (active_fault_ >= 0)
            faults_[size_t(active_fault_)].connection_lost = true;
        if (job_) {
            // cut off: the installer must hear of it (the message may follow
            // in the same step, so it is looked at once the link is back)
            cut_off_.push_back(*job_);
            job_.reset();
        }
        rig_.clock.Call_After(Reconnect_Goal_Ms + 60000, [this, n = cut_off_.size()]() { Judge_Cut_Off(n); });
    }

    void Judge_Cut_Off(size_t count)
    {
        for (size_t i = 0; i < count && i < cut_off_.size(); ++i) {
            if (transmit_told_at_ >= cut_off_[i].posted) {
                ++figures_.writes_reported;
            } else {
                ++figures_.writes_lost;
                problems_ << QStringLiteral("%1 write asked at %2 ms was cut off without a message")
                                 .arg(QLatin1String(Kind_Name(cut_off_[i].kind)))
                                 .arg(cut_off_[i].posted);
            }
        }
        cut_off_.erase(cut_off_.begin(), cut_off_.begin() + qsizetype(std::min(count, cut_off_.size())));
    }

    // The bookkeeping after a configuration write ran: the job's values
    // must now be in the ECU.
    void Written()
    {
        Trace("written");
        if (!job_)
            return;
        const Write_Job job = *job_;
        job_.reset();
        const Sim_Ecu_Store& store = rig_.ecu->Store();
        bool lost = false, wrong = false;
        for (const auto& [code, value] : job.parameters) {
            const auto it = store.Parameters.find(code);
            const int held = it == store.Parameters.end() ? -1 : int(it->second);
            if (held != value) {
                (held == job_before_.parameters[code] ? lost : wrong) = true;
                problems_ << QStringLiteral("code %1: written %2, held %3").arg(QChar(code)).arg(value).arg(held);
            }
        }
        if (!job.map.isEmpty() && store.Map != job.map) {
            (store.Map == job_before_.map ? lost : wrong) = true;
            problems_ << QStringLiteral("map written at %1 ms not held").arg(job.posted);
        }
        if (!job.factors.isEmpty() && store.Factors != job.factors) {
            (store.Factors == job_before_.factors ? lost : wrong) = true;
            problems_ << QStringLiteral("tables written at %1 ms not held").arg(job.posted);
        }
        if (lost)
            ++figures_.writes_lost;
        else if (wrong)
            ++figures_.writes_wrong;
        else
            ++figures_.writes_done;
    }

    // --- Writes ------------------------------------------------------------

    void Schedule_Next_Write()
    {
        rig_.clock.Call_After(Uniform(4000, 25000), [this]() {
            if (stop_writing_)
                return;
            // the line's record of every write is not needed here: an hour
            // of it would only fill the memory
            rig_.port->Clear_Writes();
            Try_Write();
            Schedule_Next_Write();
        });
    }

    void Try_Write()
    {
        if (job_ && Now() - job_->posted > 60000) {
            problems_ << QStringLiteral("%1 write asked at %2 ms never ended")
                             .arg(QLatin1String(Kind_Name(job_->kind)))
                             .arg(job_->posted);
            job_.reset();
        }
        // As the window allows: connected, and the last transmission over.
        if (!context_.Link.ECU_Connected || !controls_enabled_ || job_ || context_.Link.Pending_Request() != 0
            || context_.Editor.State() != CFG_Editor::Transmit_State::Idle)
            return;
        Write_Job job;
        job.kind = Job_Kind(Uniform(0, 3));
        job.posted = Now();
        // what the ECU holds before, to tell a lost write from a wrong one
        job_before_ = {};
        for (const auto& [code, value] : rig_.ecu->Store().Parameters)
            job_before_.parameters[code] = value;
        job_before_.map = rig_.ecu->Store().Map;
        job_before_.factors = rig_.ecu->Store().Factors;

        Configuration_Class& config = context_.Config_Data;
        switch (job.kind) {
        case Job_Kind::Parameter: {
            // fields with a control of their own that sends them
            struct Field { int Configuration_Class::*member; int low, high; };
            static const Field fields[] = {
                {&Configuration_Class::Inject_Start, 0, 32767},
                {&Configuration_Class::RPM_Filter, 1, 100},
                {&Configuration_Class::Petrol_Filter_Time, 100, 2500},
                {&Configuration_Class::MAP_Sensor_C1, 5000, 8000},
                {&Configuration_Class::Inject_Period, 1000, 32000},
            };
            const Field& field = fields[Uniform(0, qint64(std::size(fields)) - 1)];
            int value = config.*field.member;
            while (value == config.*field.member)
                value = int(Uniform(field.low, field.high));
            context_.Editor.Edit_Int(field.member, value);
            if (context_.Editor.State() != CFG_Editor::Transmit_State::Waiting) {
                problems_ << QStringLiteral("an edit at %1 ms was not going to be sent").arg(Now());
                return;
            }
            Expect_Parameters(job, context_.Editor.Transmit_Code());
            break;
        }
        case Job_Kind::Configuration:
            config.Inject_Start = int(Uniform(0, 32767));
            config.GF_ETALON = int(Uniform(0, 65535));
            Expect_Parameters(job, 0);
            context_.Link.Post_Request(Request::Write_Configuration);
            break;
        case Job_Kind::Map: {
            // one or two middle points up or down, as a drag leaves them
            for (int n = int(Uniform(1, 2)); n > 0; --n) {
                const int k = int(Uniform(1, 7));
                context_.Calibration.Factor[size_t(k)] = int(Uniform(50, 150)) * 100;
            }
            context_.App_Settings.Save_Load_Data = Uniform(0, 1) == 1;
            if (context_.App_Settings.Save_Load_Data)
                Expect_Parameters(job, 0);
            job.map = Payload(Written_Block::Map);
            context_.CLB_Actions.Transmit();
            break;
        }
        case Job_Kind::Grids: {
            for (int n = int(Uniform(1, 3)); n > 0; --n) {
                const Grid_Kind grid = Grid_Kind(Uniform(0, Grid_Kind_Count - 1));
                const int c = int(Uniform(1, context_.Grids.Columns(grid)));
                const int r = int(Uniform(1, context_.Grids.Rows(grid)));
                const int hundredths = grid == Grid_Kind::Pressure_Factor ? int(Uniform(1, 199)) : int(Uniform(0, 255));
                context_.Grids.Commit_Value(grid, c, r, QString::number(hundredths / 100.0, 'f', 2));
            }
            context_.App_Settings.Save_Load_Data = true;
            Expect_Parameters(job, 0);
            job.factors = Payload(Written_Block::Correction);
            job.map = Payload(Written_Block::Map);
            context_.Link.Post_Request(Request::Write_Configuration);
            break;
        }
        }
        ++figures_.writes_asked;
        job_ = job;
        Trace("posted");
    }

    // The bytes of one code and its companions (code 0: every code).
    void Expect_Parameters(Write_Job& job, int code)
    {
        const Configuration_Class& config = context_.Config_Data;
        Encode_Inputs inputs;
        inputs.Table = &context_.Temperatures;
        const QVector<quint8> codes =
            code == 0 ? Parameter_List(config.Version_Number) : Companion_List(quint8(code), config);
        for (quint8 c : codes) {
            const auto [b1, b2] = Encode_Code(c, config, inputs);
            job.parameters[c] = quint16(b1 << 8 | b2);
        }
    }

    Connect_Rig rig_;
    std::mt19937 random_;
    Quorel_Program& context_;
    std::vector<Fault> faults_;
    int waiting_fault_ = -1;
    int active_fault_ = -1;
    bool stop_writing_ = false;
    bool controls_enabled_ = false;
    std::optional<Write_Job> job_;
    Write_Job job_before_;
    std::vector<Write_Job> cut_off_;
    qint64 transmit_told_at_ = -1;
    Soak_Figures figures_;
    QStringList problems_;
};

TEST(Fault_Soak_Test, AnHourOfWritesThroughFaultsLosesNothingAndReconnectsWithinSixSeconds)
{
    // Another run: QUOREL_SOAK_SEED=n.
    bool seeded = false;
    const int seed = qEnvironmentVariableIntValue("QUOREL_SOAK_SEED", &seeded);
    Fault_Soak soak(seeded ? quint32(seed) : 20261213u);
    const Soak_Figures figures = soak.Run();

    qint64 max_reconnect = 0, sum = 0;
    for (qint64 t : figures.reconnects) {
        max_reconnect = std::max(max_reconnect, t);
        sum += t;
    }
    const qint64 mean = figures.reconnects.empty() ? 0 : sum / qint64(figures.reconnects.size());
    std::printf("[ soak ] writes asked %d, done %d, cut off and reported %d, lost %d, wrong %d\n"
                "[ soak ] corrupted answers %d, faults %zu, reconnects %zu, reconnect max %lld ms, mean %lld ms "
                "(goal %lld ms)\n",
                figures.writes_asked, figures.writes_done, figures.writes_reported, figures.writes_lost,
                figures.writes_wrong, figures.corrupted_answers, soak.Faults().size(), figures.reconnects.size(),
                static_cast<long long>(max_reconnect), static_cast<long long>(mean),
                static_cast<long long>(Reconnect_Goal_Ms));
    for (size_t i = 0; i < soak.Faults().size(); ++i) {
        const Fault& f = soak.Faults()[i];
        std::printf("[ soak ] fault %2zu %-9s at %7lld ms for %5lld ms%s: back after %lld ms\n", i + 1,
                    f.kind == Fault_Kind::Silence ? "silence" : "port loss", static_cast<long long>(f.started),
                    static_cast<long long>(f.length), f.at_write ? " (during a write)" : "",
                    static_cast<long long>(f.reconnected >= 0 ? f.reconnected - f.returned : -1));
    }
    std::fflush(stdout);

    EXPECT_EQ(soak.Problems().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(figures.writes_lost, 0);
    EXPECT_EQ(figures.writes_wrong, 0);
    EXPECT_EQ(figures.script_errors, 0);
    // the soak did what it says
    EXPECT_GE(figures.writes_done, 100);
    EXPECT_GT(figures.corrupted_answers, 0);
    EXPECT_EQ(soak.Faults().size(), 20u);
    for (size_t i = 0; i < soak.Faults().size(); ++i) {
        const Fault& f = soak.Faults()[i];
        SCOPED_TRACE(i + 1);
        EXPECT_GE(f.started, 0);
        EXPECT_TRUE(f.connection_lost);
        ASSERT_GE(f.reconnected, 0);
        EXPECT_LE(f.reconnected - f.returned, Reconnect_Goal_Ms);
    }
    EXPECT_EQ(figures.reconnects.size(), 20u);
    EXPECT_TRUE(soak.Connected_At_End());
    EXPECT_EQ(soak.Final_Differences().join(QLatin1Char('\n')).toStdString(), "");
}

}   // namespace
