/*
 * Keeps the oscilloscope's model: two traces, two file slots, the live run and the recording, with
 * the settings as the lasting store of scales, time base and slot 1's channel flags. Live samples
 * from live_ reach trace 0 through Osc_Add_Sample and the recorder through Live_Sample, while file
 * samples are read by Osc_Read_Window into traces 0 and 1 in Load_File_View. Every change of
 * geometry, scale or time base goes through Reset_Sets, which empties both traces, so a shown file
 * has to be read again afterwards. The tab learns of changes only through the signals, and Start
 * stays disabled while any slot shows a file, until Clear_All.
 */
#include "scope/Quorel_Oscilloscope.h"

#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "scope/Quorel_Osc_CSV.h"
#include "scope/Quorel_Osc_File.h"
#include "settings/Quorel_Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

using View_Flags = std::array<bool, Osc_Channel_Count>;

// The flag order is the channel index order 0..6, and Store_Settings_View below must keep the same
// order so the two stay inverses.
View_Flags Settings_View(const Settings_Class& s)
{
    return {s.OSC_View_RPM,         s.OSC_View_Gas,   s.OSC_View_Petrol, s.OSC_View_DegAUX1,
            s.OSC_View_PressInject, s.OSC_View_Power, s.OSC_View_Lambda};
}

void Store_Settings_View(Settings_Class& s, const View_Flags& v)
{
    s.OSC_View_RPM = v[0];
    s.OSC_View_Gas = v[1];
    s.OSC_View_Petrol = v[2];
    s.OSC_View_DegAUX1 = v[3];
    s.OSC_View_PressInject = v[4];
    s.OSC_View_Power = v[5];
    s.OSC_View_Lambda = v[6];
}

// How many samples are looked at to tell a recording from other data.
constexpr qint64 Plausibility_Window = 1000;

} // namespace

// Osc_Init runs here with the designed image size, so geometry, time base and empty traces exist
// before any tab asks for them.
Oscilloscope::Oscilloscope(Link_Services& link, const Live_Data_Record& live, Settings_Class& settings,
                           QObject* parent)
    : QObject(parent), link_(link), live_(live), settings_(settings), recorder_(link.Clock, this),
      Timer_OSC_Record(link.Clock, QStringLiteral("Timer_OSC_Record"), 2000, false, this)
{
    setObjectName(QStringLiteral("Oscilloscope"));
    connect(&recorder_, &Osc_Recorder::Failed, this, &Oscilloscope::Recording_Failed);
    connect(&recorder_, &Osc_Recorder::Flushed, this, &Oscilloscope::Recording_Changed);
    // Each block of 100 samples on disk shows "rec" in green for 2 s.
    connect(&recorder_, &Osc_Recorder::Block_Written, this, [this]() {
        block_mark_ = true;
        // Switching the timer off and on again makes the 2 s count from this block, so the green
        // mark lasts 2 s after the latest block.
        Timer_OSC_Record.Set_Enabled(false);
        Timer_OSC_Record.Set_Enabled(true);
        Q_EMIT State_Changed();
    });
    // Fires once per mark: the timer switches itself off and "rec" returns to its recording
    // colour.
    Timer_OSC_Record.Set_Handler([this]() {
        Timer_OSC_Record.Set_Enabled(false);
        block_mark_ = false;
        Q_EMIT State_Changed();
    });
    Osc_Init();
}

Oscilloscope::~Oscilloscope()
{
    // Shutdown writes what is buffered and ends the file before the members go.
    Shutdown();
    // The handler captures this, so it is cleared before the object is gone.
    Timer_OSC_Record.Set_Handler(nullptr);
}

// ---------------------------------------------------------------- geometry and scales

Osc_Scales Oscilloscope::Scales() const
{
    // Read from the settings and then clamped to the current geometry, so the result can differ
    // from the settings until Osc_Init writes it back.
    Osc_Scales s;
    s.Max_mls = settings_.OSC_Max_mls;
    s.Max_RPM = settings_.OSC_Max_RPM;
    s.Max_Deg = settings_.OSC_Max_Deg;
    s.Max_Bar = settings_.OSC_Max_Bar;
    s.Max_Volt = settings_.OSC_Max_Volt;
    s.P = settings_.OSC_Degree_Volt_Pos;
    return s.Clamped(geometry_);
}

bool Oscilloscope::Grid() const { return settings_.OSC_View_Grid; }

void Oscilloscope::Osc_Init(int image_width, int image_height)
{
    // The stored scales are written back as clamped so the settings and the controls agree, and
    // the step position is bounded the same way.
    geometry_ = Osc_Geometry::From_Image(image_width, image_height);
    // The settings as the controls can hold them.
    const Osc_Scales s = Scales();
    settings_.OSC_Max_mls = s.Max_mls;
    settings_.OSC_Max_RPM = s.Max_RPM;
    settings_.OSC_Max_Deg = s.Max_Deg;
    settings_.OSC_Max_Bar = s.Max_Bar;
    settings_.OSC_Max_Volt = s.Max_Volt;
    settings_.OSC_Degree_Volt_Pos = s.P;
    settings_.OSC_Step_Grid =
        qBound(Osc_Time_Base::Position_Min, settings_.OSC_Step_Grid, Osc_Time_Base::Position_Max);
    // Both slots start with the stored flags; only slot 1's flags are written back later (see
    // Store_View).
    slots_[0].View = Settings_View(settings_);
    slots_[1].View = Settings_View(settings_);
    time_ = Osc_Time_Base::Of(settings_.OSC_Step_Grid, geometry_.W);
    Reset_Sets();
    Q_EMIT Scales_Changed();
    Q_EMIT Plot_Changed();
    Q_EMIT State_Changed();
}

// Every trace gets the time base's last index C as its capacity, so each holds C + 1 points, and
// all of them start empty.
void Oscilloscope::Reset_Sets()
{
    const Osc_Scales s = Scales();
    for (Osc_Trace& set : sets_)
        set.Reset(geometry_, s, time_.C);
}

void Oscilloscope::Osc_Rescale()
{
    // Any scale or step change lands here: the live trace loses its points, and file slots are
    // re-read at their positions because the reset dropped what they showed.
    time_ = Osc_Time_Base::Of(settings_.OSC_Step_Grid, geometry_.W);
    Reset_Sets();
    Q_EMIT Scales_Changed();
    if (slots_[0].Is_File || slots_[1].Is_File)
        Load_File_View();
    Q_EMIT Plot_Changed();
}

// Each value is bounded to its own limits before it is stored, so the spin boxes can never put an
// out-of-range scale into the settings.
void Oscilloscope::Set_Scale(Scale which, int value)
{
    switch (which) {
    case Scale::Mls: settings_.OSC_Max_mls = qBound(Osc_Scales::Mls_Min, value, Osc_Scales::Mls_Max); break;
    case Scale::RPM: settings_.OSC_Max_RPM = qBound(Osc_Scales::RPM_Min, value, Osc_Scales::RPM_Max); break;
    case Scale::Deg: settings_.OSC_Max_Deg = qBound(Osc_Scales::Deg_Min, value, Osc_Scales::Deg_Max); break;
    case Scale::Bar: settings_.OSC_Max_Bar = qBound(Osc_Scales::Bar_Min, value, Osc_Scales::Bar_Max); break;
    case Scale::Volt: settings_.OSC_Max_Volt = qBound(Osc_Scales::Volt_Min, value, Osc_Scales::Volt_Max); break;
    }
    Osc_Rescale();
}

void Oscilloscope::Set_Step_Grid(int position)
{
    settings_.OSC_Step_Grid = qBound(Osc_Time_Base::Position_Min, position, Osc_Time_Base::Position_Max);
    Osc_Rescale();
}

void Oscilloscope::Set_Degree_Volt_Position(int position)
{
    // The slider shows D - P. For example, with D = 200 a slider position of 50 gives p = 150,
    // which Clamp_P then keeps within the geometry; Show_Scales applies the inverse.
    const int p = geometry_.D - qBound(geometry_.Degree_Volt_Min(), position, geometry_.Degree_Volt_Max());
    settings_.OSC_Degree_Volt_Pos = geometry_.Clamp_P(p);
    Osc_Rescale();
}

// ---------------------------------------------------------------- visibility

View_Flags Oscilloscope::View() const
{
    // Slot 2 has flags of its own; slot 1, or no active slot, uses the settings, which Store_View
    // keeps equal to slot 1's flags.
    if (active_ == 2)
        return slots_[1].View;
    return Settings_View(settings_);
}

void Oscilloscope::Store_View(int slot, const View_Flags& view)
{
    // slot is 1-based, and only slot 1's flags are persisted.
    slots_[size_t(slot - 1)].View = view;
    if (slot == 1)
        Store_Settings_View(settings_, view);
}

void Oscilloscope::Set_View(int channel, bool on)
{
    if (channel < 0 || channel >= Osc_Channel_Count)
        return;
    View_Flags view = View();
    view[size_t(channel)] = on;
    // With "Both" on, the same flags go to the other slot too: 3 - slot maps 1 to 2 and 2 to 1.
    const int slot = active_ == 2 ? 2 : 1;
    Store_View(slot, view);
    if (both_)
        Store_View(3 - slot, view);
    Q_EMIT Plot_Changed();
    Q_EMIT State_Changed();
}

void Oscilloscope::Set_Grid(bool on)
{
    settings_.OSC_View_Grid = on;
    Q_EMIT Plot_Changed();
}

std::vector<Oscilloscope::Drawn_Set> Oscilloscope::Drawn_Sets() const
{
    // While running, only the live trace is drawn. When both slots hold data, set 1 is drawn
    // dash-dot over set 0; slot 2 alone is drawn solid.
    if (running_)
        return {{0, Settings_View(settings_), false}};
    const bool one = slots_[0].Holds_Data, two = slots_[1].Holds_Data;
    if (one && two)
        return {{0, Settings_View(settings_), false}, {1, slots_[1].View, true}};
    if (one)
        return {{0, Settings_View(settings_), false}};
    if (two)
        return {{1, slots_[1].View, false}};
    return {};
}

// ---------------------------------------------------------------- live

void Oscilloscope::Osc_Add_Sample()
{
    // Called from the receive hook; scrolled tells the plot whether to shift the picture or only
    // draw one new point.
    if (!running_)
        return;
    const bool scrolled = sets_[0].Add(Osc_Sample::From_Live(live_));
    Q_EMIT Point_Added(scrolled);
}

void Oscilloscope::Live_Sample()
{
    // Armed alone writes nothing: a sample goes to the file only while running as well.
    if (running_ && armed_)
        recorder_.Record_Sample(Osc_Sample::From_Live(live_));
}

void Oscilloscope::Show_Live_Values()
{
    // Start is disabled while a file is shown or the link is down, so live values never overwrite
    // a file's values.
    if (!start_enabled_)
        return;
    const Osc_Sample sample = Osc_Sample::From_Live(live_);
    std::array<QString, Osc_Channel_Count> values;
    for (int c = 0; c < Osc_Channel_Count; ++c)
        values[size_t(c)] = Channel_Text(c, sample);
    // A faulty temperature sensor shows no temperature.
    if (live_.Errors & 1)
        values[size_t(Osc_Channel::AUX1)] = Text("Off");
    Set_Values(values);
}

void Oscilloscope::Set_Values(const std::array<QString, Osc_Channel_Count>& values)
{
    // Equal texts emit nothing, so repeated live updates with unchanged values do not redraw the
    // fields.
    if (values == values_)
        return;
    values_ = values;
    Q_EMIT Values_Changed();
}

void Oscilloscope::Osc_Clear_Values() { Set_Values({}); }

void Oscilloscope::Start_Stop(bool down)
{
    // Pressing an already pressed state, or releasing a released one, changes nothing.
    if (down == running_)
        return;
    if (down) {
        if (!start_enabled_)
            return;
        // Start discards both file slots and the traces; slot 1 then becomes the live slot, which
        // Drawn_Sets shows as set 0.
        Clear_All();
        active_ = 1;
        slots_[0].Holds_Data = true;
        running_ = true;
        // While the hook is active, each receive event adds one point through Osc_Add_Sample.
        link_.Frames.After_Receive.Set_Active(Receive_Hook::Oscilloscope, true);
    } else {
        running_ = false;
        link_.Frames.After_Receive.Set_Active(Receive_Hook::Oscilloscope, false);
        // The end of the recording goes to the file now.
        recorder_.Flush();
    }
    Update_Recording_Start();
    Q_EMIT State_Changed();
    Q_EMIT Plot_Changed();
}

void Oscilloscope::Set_Link_Up(bool on)
{
    link_up_ = on;
    // A shown recording keeps Start off until "Clear All".
    start_enabled_ = on && !(slots_[0].Is_File || slots_[1].Is_File);
    Q_EMIT State_Changed();
}

void Oscilloscope::Link_Lost()
{
    // Flushed first because Start_Stop returns early when not running, so the buffer is written
    // even if the oscilloscope was already stopped.
    recorder_.Flush();
    Start_Stop(false);
}

void Oscilloscope::Shutdown()
{
    link_.Frames.After_Receive.Set_Active(Receive_Hook::Oscilloscope, false);
    // Unlike Stop, the recording is ended and disarmed here, not only flushed.
    recorder_.End();
    running_ = false;
    armed_ = false;
    Update_Recording_Start();
}

// ---------------------------------------------------------------- recording

void Oscilloscope::Update_Recording_Start()
{
    // The start time is set only on the change from off to on, so the elapsed time counts from the
    // first moment samples went to the file; -1 means off.
    const bool on = Recording();
    if (on && recording_since_ < 0)
        recording_since_ = link_.Clock.Now_Ms();
    else if (!on)
        recording_since_ = -1;
    Q_EMIT Recording_Changed();
}

qint64 Oscilloscope::Recording_Elapsed_Ms() const
{
    return recording_since_ < 0 ? 0 : link_.Clock.Now_Ms() - recording_since_;
}

QString Oscilloscope::Recording_Elapsed_Text() const
{
    // For example, 3725 s gives "1:02:05"; hours are not padded, minutes and seconds always take
    // two digits.
    const qint64 s = Recording_Elapsed_Ms() / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

void Oscilloscope::Record(bool down)
{
    // Releasing Record ends the file and disarms, whether or not the oscilloscope is running.
    if (!down) {
        armed_ = false;
        recorder_.End();
        Update_Recording_Start();
        Q_EMIT State_Changed();
        return;
    }
    // A press while armed or running is ignored, and Clear_All runs before armed_ is set, so no
    // slot keeps an earlier recording's name.
    if (armed_ || running_)
        return;
    Clear_All();
    // raise puts the button back up: armed_ stays false and State_Changed lets Show_State uncheck
    // it.
    const auto raise = [this]() {
        armed_ = false;
        Q_EMIT State_Changed();
    };
    if (!Dialogs.Choose_OSC_File) {
        raise();
        return;
    }
    // The dialog opens in the recordings' folder, made on first use.
    QDir().mkpath(settings_.OSC_File_Path);
    const std::optional<QString> chosen =
        Dialogs.Choose_OSC_File(settings_.OSC_File_Path, settings_.OSC_File_Name, true);
    // A cancelled dialog and an empty name both end the press without recording.
    if (!chosen || chosen->isEmpty()) {
        raise();
        return;
    }
    const QFileInfo file(*chosen);
    settings_.OSC_File_Path = file.absolutePath();
    settings_.OSC_File_Name = file.fileName();
    settings_.Save_OSC_File();
    slots_[0].Folder = settings_.OSC_File_Path;
    slots_[0].Name = settings_.OSC_File_Name;
    bool append = false;
    if (file.exists()) {
        const Osc_Dialogs::Answer answer =
            Dialogs.Ask_Yes_No_Cancel ? Dialogs.Ask_Yes_No_Cancel(Text("Text_Save_In_File")) : Osc_Dialogs::Answer::Cancel;
        if (answer == Osc_Dialogs::Answer::Cancel) {
            raise();
            return;
        }
        // Yes overwrites the file, No appends to it.
        append = answer == Osc_Dialogs::Answer::No;
    }
    if (!recorder_.Begin(file.absoluteFilePath(), append)) {
        Show_Error(file.absoluteFilePath() + QStringLiteral("\n") + recorder_.Error());
        raise();
        return;
    }
    // Armed is not yet recording: Recording() also needs Start, and only then do samples go to the
    // file.
    armed_ = true;
    Update_Recording_Start();
    Q_EMIT State_Changed();
}

void Oscilloscope::Recording_Failed(const QString& text, bool file_full)
{
    armed_ = false;
    // A full file shows its own text; any other failure shows the file's path followed by the
    // recorder's message.
    Show_Error(file_full ? Text("Text_Full_File") : recorder_.Path() + QStringLiteral("\n") + text);
    Update_Recording_Start();
    Q_EMIT State_Changed();
}

void Oscilloscope::Show_Error(const QString& text)
{
    link_.Messages.Show_Message(Message_Window::Kind_Text, text, Message_Window::Colour_Red);
}

// ---------------------------------------------------------------- files

void Oscilloscope::Clear_All()
{
    active_ = 0;
    // Each slot is emptied but keeps its channel flags, so the check boxes survive Clear All.
    for (Osc_File_Slot& slot : slots_) {
        const View_Flags view = slot.View;
        slot = Osc_File_Slot{};
        slot.View = view;
    }
    // An armed recording survives Clear All, and slot 1 shows the recording file's name.
    if (armed_) {
        slots_[0].Folder = settings_.OSC_File_Path;
        slots_[0].Name = settings_.OSC_File_Name;
    }
    both_ = false;
    start_enabled_ = link_up_;
    record_enabled_ = true;
    Osc_Clear_Values();
    Reset_Sets();
    Q_EMIT Scales_Changed();
    Q_EMIT Plot_Changed();
    Q_EMIT State_Changed();
}

void Oscilloscope::From_File()
{
    // Files cannot be loaded while the live trace is running.
    if (running_)
        return;
    QDir().mkpath(settings_.OSC_File_Path);
    const std::optional<QString> chosen = Dialogs.Choose_OSC_File
                                              ? Dialogs.Choose_OSC_File(settings_.OSC_File_Path,
                                                                        settings_.OSC_File_Name, false)
                                              : std::nullopt;
    const QFileInfo file(chosen.value_or(QString()));
    // Cancel, an empty path or a path without '/' leave the slots unchanged; only Start's enabled
    // state is worked out again.
    if (!chosen || chosen->isEmpty() || !chosen->contains(QLatin1Char('/'))) {
        start_enabled_ = link_up_ && !(slots_[0].Is_File || slots_[1].Is_File);
        Q_EMIT State_Changed();
        return;
    }
    const QString path = file.absoluteFilePath();
    const Osc_File_Info info = Osc_Inspect(path);
    // A file that cannot be opened, is full or holds no whole sample is reported and leaves the
    // slots as they were.
    if (!info.Opened) {
        Show_Error(path + QStringLiteral("\n") + info.Error);
        return;
    }
    if (info.Full()) {
        Show_Error(path + QStringLiteral("\n") + Text("Text_Full_File"));
        return;
    }
    if (info.Samples == 0) {
        Show_Error(path + QStringLiteral("\n")
                   + Caption_Text(QStringLiteral("Error_OSC_No_Sample"),
                                  QStringLiteral("The file holds no whole oscilloscope sample.")));
        return;
    }
    // Files of other data still open: what they hold is shown as samples.
    std::vector<Osc_Sample> head;
    Osc_Read_Window(path, 0, Plausibility_Window, head);
    QStringList notes;
    // Fewer than half of the first samples plausible gives a note. For example, 499 plausible of
    // 1000 read gives 998 < 1000, so the note is added.
    if (Osc_Plausible_Count(head) * 2 < int(head.size()))
        notes << Caption_Text(QStringLiteral("Error_OSC_Not_Recording"),
                              QStringLiteral("The file does not look like an oscilloscope recording."));
    if (info.Tail_Bytes)
        notes << Caption_Text(QStringLiteral("Error_OSC_Incomplete"),
                              QStringLiteral("The file ends in an incomplete sample, which is left out."));

    // The file goes into the active slot, replacing what it held; with no slot active it goes into
    // slot 1.
    if (active_ == 0)
        active_ = 1;
    Osc_File_Slot& slot = slots_[size_t(active_ - 1)];
    slot.Holds_Data = true;
    slot.Is_File = true;
    slot.Folder = file.absolutePath();
    slot.Name = file.fileName();
    slot.Samples = info.Samples;
    slot.Position = 0;
    settings_.OSC_File_Path = slot.Folder;
    settings_.OSC_File_Name = slot.Name;
    settings_.Save_OSC_File();
    // Live operation needs "Clear All" first.
    start_enabled_ = false;
    record_enabled_ = false;
    // Loading a file ends an armed recording, because Record stays disabled while files are shown.
    if (armed_) {
        armed_ = false;
        recorder_.End();
        Update_Recording_Start();
    }
    // "Both" stays on only while both slots hold files.
    if (!Both_Enabled())
        both_ = false;
    Load_File_View();
    Q_EMIT Plot_Changed();
    Q_EMIT State_Changed();
    // The notes come after the file is shown, so the user sees the data they describe.
    if (!notes.isEmpty())
        Show_Error(path + QStringLiteral("\n") + notes.join(QLatin1Char('\n')) + QStringLiteral("\n")
                   + Caption_Text(QStringLiteral("Error_OSC_Whole_Samples"), QStringLiteral("Whole samples: %1"))
                         .arg(info.Samples));
}

void Oscilloscope::Load_File_View()
{
    // The traces are emptied and each file slot reads up to C + 1 samples from its position.
    Osc_Clear_Values();
    Reset_Sets();
    Q_EMIT Scales_Changed();
    std::array<std::vector<Osc_Sample>, 2> windows;
    qint64 points = time_.C + 1;
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        const Osc_File_Slot& slot = slots_[size_t(i)];
        if (!slot.Is_File)
            continue;
        QString error;
        // An error is shown only when the read failed, nothing was read and a message came back; a
        // short read at the file's end is silent.
        if (!Osc_Read_Window(slot.Path(), slot.Position, time_.C + 1, windows[size_t(i)], &error)
            && windows[size_t(i)].empty() && !error.isEmpty())
            Show_Error(slot.Path() + QStringLiteral("\n") + error);
        // The shortest window sets how many points both traces get, so they stay aligned point for
        // point. For example, with C = 1000, windows of 1001 and 300 samples give 300 points each.
        points = std::min<qint64>(points, qint64(windows[size_t(i)].size()));
        any = true;
    }
    if (!any)
        return;
    for (int i = 0; i < 2; ++i)
        if (slots_[size_t(i)].Is_File)
            for (qint64 k = 0; k < points; ++k)
                sets_[size_t(i)].Add(windows[size_t(i)][size_t(k)]);
    // The value fields show the first sample of the active slot's window, the point at the left
    // edge of the plot.
    const int active = active_ == 0 ? 1 : active_;
    const std::vector<Osc_Sample>& shown = windows[size_t(active - 1)];
    if (slots_[size_t(active - 1)].Is_File && !shown.empty()) {
        std::array<QString, Osc_Channel_Count> values;
        for (int c = 0; c < Osc_Channel_Count; ++c)
            values[size_t(c)] = Channel_Text(c, shown.front());
        Set_Values(values);
    }
}

QString Oscilloscope::Name_Field(int slot) const { return Slot(slot).Name_Field(); }

bool Oscilloscope::Select_Slot(int slot)
{
    // Refused while running or armed, so a click cannot move the active slot under the live trace
    // or an armed recording.
    if (running_ || armed_ || slot < 1 || slot > 2)
        return false;
    active_ = slot;
    Q_EMIT State_Changed();
    return true;
}

void Oscilloscope::Set_Slider(int slot, qint64 position)
{
    if (slot < 1 || slot > 2 || !Slot(slot).Is_File)
        return;
    // Moving a slot's slider also makes that slot active.
    if (!Select_Slot(slot))
        return;
    Osc_File_Slot& s = slots_[size_t(slot - 1)];
    // The position is clamped to the slot's range, so a step past either end keeps the edge
    // position.
    s.Position = s.Clamp_Position(position);
    Load_File_View();
    Q_EMIT Plot_Changed();
    Q_EMIT State_Changed();
}

void Oscilloscope::Step_Slider(int slot, int delta)
{
    if (slot < 1 || slot > 2)
        return;
    // delta is +1 or -1 from the arrow buttons; the bounds are applied in Set_Slider.
    Set_Slider(slot, Slot(slot).Position + delta);
}

void Oscilloscope::Set_Both(bool on)
{
    // "Both" cannot be switched on unless both slots hold files.
    both_ = on && Both_Enabled();
    Q_EMIT State_Changed();
}

void Oscilloscope::Export_CSV()
{
    QStringList paths;
    // The paths go in slot order, and the proposed CSV name comes from the first one.
    for (const Osc_File_Slot& slot : slots_)
        if (slot.Is_File)
            paths << slot.Path();
    if (paths.isEmpty() || !Dialogs.Choose_CSV_File)
        return;
    const std::optional<QString> out = Dialogs.Choose_CSV_File(Osc_CSV_Name(paths.first()));
    if (!out || out->isEmpty())
        return;
    const Osc_CSV_Result result = Osc_Export_CSV(paths, *out);
    if (!result.Ok)
        Show_Error(result.Error);
}
