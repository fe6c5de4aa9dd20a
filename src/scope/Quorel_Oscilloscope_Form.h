// TForm_QuorelGAS, TabSheet_Oscilloscope: the Oscilloscope tab.

#pragma once

#include "core/Quorel_Owner.h"
#include "scope/Quorel_Osc_Sample.h"
#include "widgets/Quorel_Page.h"

#include <QWidget>

#include <array>
#include <memory>

class Osc_Plot_Widget;
class Oscilloscope;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class Texts_Listener;

// The Oscilloscope tab: the plot, the seven channels with their value
// fields, full scales and time base, Start/Stop, recording, the two file
// slots and the CSV export. Key S toggles Start/Stop.
class Oscilloscope_Page : public QWidget, public Quorel_Page
{
    Q_OBJECT
public:
    static constexpr int Designed_Width = 768, Designed_Height = 420;

    Oscilloscope_Page(QWidget* tab, Oscilloscope& scope);
    ~Oscilloscope_Page() override;

    // Button_OSC_Test_Drive opens the test drive.
    Owner_Slot<void()> Open_Test_Drive;

    // For the indicator windows: whether Button_OSC_StartStop is enabled,
    // and the texts of the seven value fields (RPM, Gas, Petrol, TempAUX1,
    // PressInject, Power, Lambda).
    bool Start_Enabled() const;
    std::array<QString, Osc_Channel_Count> Value_Texts() const;
    // The AUX-1 channel shows the temperature sensor: without a valid sensor
    // it is switched off, and its box, caption and value field are disabled.
    void Set_AUX1_Sensor(bool valid);

    bool Page_Key(const Hot_Key& key) override;
    QStringList ECU_Controls() const override;
    void Show_Live() override;
    void Page_Shown() override;

    void Apply_Texts();
    Osc_Plot_Widget* Plot() const { return plot_; }

Q_SIGNALS:
    // The value fields or the Start button's state changed.
    void Value_Texts_Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Build_Channel_Row();
    void Build_Time_Base();
    void Build_File_Slots();
    void Show_State();
    void Show_Values();
    void Show_Scales();

    Oscilloscope& scope_;
    Osc_Plot_Widget* plot_ = nullptr;
    std::array<QCheckBox*, Osc_Channel_Count> channel_boxes_{};
    std::array<QLabel*, Osc_Channel_Count> channel_labels_{};
    std::array<QLineEdit*, Osc_Channel_Count> value_edits_{};
    std::array<QSpinBox*, 5> scale_boxes_{};
    QSlider* TrackBar_OSC_Step_Grid = nullptr;
    QSlider* TrackBar_OSC_Degree_Volt = nullptr;
    QLineEdit* Edit_OSC_One_Pixel = nullptr;
    QLabel* Label_OSC_Sec = nullptr;
    QCheckBox* CheckBox_OSC_View_Grid = nullptr;
    QLabel* Label_OSC_View_Grid = nullptr;
    QPushButton* Button_OSC_StartStop = nullptr;
    QPushButton* Button_OSC_Record = nullptr;
    QLabel* Label_OSC_Record = nullptr;
    QPushButton* Button_OSC_FromFile = nullptr;
    QPushButton* Button_OSC_Clear = nullptr;
    QPushButton* Button_OSC_Test_Drive = nullptr;
    QPushButton* Button_OSC_Export_CSV = nullptr;
    std::array<QLineEdit*, 2> name_edits_{};
    std::array<QSlider*, 2> sliders_{};
    std::array<QWidget*, 2> up_downs_{};
    QCheckBox* CheckBox_OSC_File_Both = nullptr;
    QLabel* Label_OSC_File_Both = nullptr;
    bool showing_ = false;   // controls being set from the state: no echo
    std::unique_ptr<Texts_Listener> texts_listener_;
};
