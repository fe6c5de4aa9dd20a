#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"
#include "scope/Quorel_Osc_Geometry.h"
#include "scope/Quorel_Osc_Recorder.h"
#include "scope/Quorel_Osc_Slots.h"
#include "scope/Quorel_Osc_Trace.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Link_Services;
class Settings_Class;
struct Live_Data_Record;

// The file choices and questions of the Oscilloscope tab; the tab gives
// real dialogs, tests their own answers.
struct Osc_Dialogs
{
    enum class Answer { Yes, No, Cancel };
    // The chosen full path, or nothing when cancelled. save: the save
    // dialog with its overwrite question, else the open dialog.
    Owner_Slot<std::optional<QString>(const QString& folder, const QString& name, bool save)> Choose_OSC_File;
    Owner_Slot<Answer(const QString& question)> Ask_Yes_No_Cancel;
    // Where a CSV export goes, proposed path given; nothing when cancelled.
    Owner_Slot<std::optional<QString>(const QString& proposal)> Choose_CSV_File;
};

// The oscilloscope without its widgets: live traces, the recording, the
// two file slots, their display and the CSV export. The tab shows its
// state and turns clicks into its calls.
class Oscilloscope : public QObject
{
    Q_OBJECT
public:
    enum class Scale { Mls, RPM, Deg, Bar, Volt };

    Oscilloscope(Link_Services& link, const Live_Data_Record& live, Settings_Class& settings,
                 QObject* parent = nullptr);
    ~Oscilloscope() override;

    Osc_Dialogs Dialogs;

    // Geometry from the image's size (the designed size unless told),
    // settings into the scales, empty channel sets.
    void Osc_Init(int image_width = Osc_Geometry::Design_Width, int image_height = Osc_Geometry::Design_Height);
    // Channel sets recreated with the current scales; a shown file is read again.
    void Osc_Rescale();

    // The controls.
    void Set_Scale(Scale which, int value);
    void Set_Step_Grid(int position);
    // TrackBar_OSC_Degree_Volt: position = D - P.
    void Set_Degree_Volt_Position(int position);
    void Set_View(int channel, bool on);
    void Set_Grid(bool on);
    void Start_Stop(bool down);
    void Record(bool down);
    void From_File();
    void Clear_All();
    // A click on a name field, a slider or an up-down: false while running
    // or armed.
    bool Select_Slot(int slot);
    void Set_Slider(int slot, qint64 position);
    void Step_Slider(int slot, int delta);
    void Set_Both(bool on);
    // The shown recording, or both compared, as CSV.
    void Export_CSV();

    // The receive hook: one point per receive event while running.
    void Osc_Add_Sample();
    // After every live-data decode: the recording's sample.
    void Live_Sample();
    // The value fields from the live data (while the tab is shown and
    // Start is enabled).
    void Show_Live_Values();
    // ECU-dependent controls on or off.
    void Set_Link_Up(bool on);
    // The link went: what is buffered is written, the oscilloscope stops.
    void Link_Lost();
    // At exit: what is buffered is written, the recording ends.
    void Shutdown();

    // State for the tab.
    const Osc_Geometry& Geometry() const { return geometry_; }
    const Osc_Time_Base& Time() const { return time_; }
    Osc_Scales Scales() const;
    const Osc_Trace& Trace(int set) const { return sets_[size_t(set)]; }
    const Osc_File_Slot& Slot(int slot) const { return slots_[size_t(slot - 1)]; }
    int Active_Slot() const { return active_; }
    bool Running() const { return running_; }
    bool Record_Armed() const { return armed_; }
    // Samples go to the file: running and armed.
    bool Recording() const { return running_ && armed_ && recorder_.Active(); }
    bool Start_Enabled() const { return start_enabled_; }
    bool Record_Enabled() const { return record_enabled_ && !running_; }
    bool Both() const { return both_; }
    bool Both_Enabled() const { return slots_[0].Is_File && slots_[1].Is_File; }
    bool Slot_Enabled(int slot) const { return Slot(slot).Is_File; }
    bool Export_Enabled() const { return slots_[0].Is_File || slots_[1].Is_File; }
    bool Grid() const;
    // The channel check boxes: the active slot's flags.
    std::array<bool, Osc_Channel_Count> View() const;
    QString Name_Field(int slot) const;
    const std::array<QString, Osc_Channel_Count>& Value_Texts() const { return values_; }
    qint64 Recording_Elapsed_Ms() const;
    QString Recording_Elapsed_Text() const;
    const Osc_Recorder& Recorder() const { return recorder_; }
    // "rec" turns green for 2 s after each block of 100 samples written.
    bool Block_Mark() const { return block_mark_; }

    // What the plot draws: the sets with their flags and pens.
    struct Drawn_Set
    {
        int Set = 0;
        std::array<bool, Osc_Channel_Count> View{};
        bool Dash_Dot = false;
    };
    std::vector<Drawn_Set> Drawn_Sets() const;

Q_SIGNALS:
    // The whole plot must be drawn again (sets recreated, files read,
    // flags or grid changed).
    void Plot_Changed();
    // One live point was added to set 0; scrolled: the oldest went.
    void Point_Added(bool scrolled);
    // Scales or time base changed: the scale columns are drawn again.
    void Scales_Changed();
    // Buttons, captions, slots, check boxes.
    void State_Changed();
    void Values_Changed();
    // Recording on or off, and once a second while on.
    void Recording_Changed();

private:
    void Load_File_View();
    void Osc_Clear_Values();
    void Reset_Sets();
    void Set_Values(const std::array<QString, Osc_Channel_Count>& values);
    void Store_View(int slot, const std::array<bool, Osc_Channel_Count>& view);
    void Recording_Failed(const QString& text, bool file_full);
    void Show_Error(const QString& text);
    void Update_Recording_Start();

    Link_Services& link_;
    const Live_Data_Record& live_;
    Settings_Class& settings_;

    Osc_Geometry geometry_;
    Osc_Time_Base time_;
    std::array<Osc_Trace, 2> sets_;
    std::array<Osc_File_Slot, 2> slots_;
    int active_ = 0;
    bool both_ = false;
    bool running_ = false;
    bool armed_ = false;
    bool link_up_ = false;
    bool start_enabled_ = false;
    bool record_enabled_ = true;
    qint64 recording_since_ = -1;
    std::array<QString, Osc_Channel_Count> values_;
    Osc_Recorder recorder_;
    bool block_mark_ = false;

public:
    Quorel_Timer Timer_OSC_Record;
};
