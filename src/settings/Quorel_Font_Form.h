// TForm_Font: the font settings.

#pragma once

#include "core/Quorel_Owner.h"

#include <QDialog>
#include <QFont>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class Settings_Class;
class Texts_Listener;

// The font dialog behind the Settings tab's "Setup font": the common font of
// every window, the size offsets of the live-data captions and values, the
// control bar's treatment and the indicator windows' margin. Every change is
// kept in the settings record; the font button and Default also write the
// file at once.
class TForm_Font : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Font(Settings_Class& settings, QWidget* owner = nullptr);
    ~TForm_Font() override;

    // The system font dialog; tests replace it.
    Owner_Slot<std::optional<QFont>(QWidget* owner, const QFont& current)> Choose_Font;
    // The colour of the common font, asked after the font; tests replace it.
    Owner_Slot<std::optional<QColor>(QWidget* owner, const QColor& current)> Choose_Colour;

    // Face and character set of the selected language.
    Owner_Slot<QString()> Font_Name;
    Owner_Slot<void(const QString&)> Set_Font_Name;

    void Apply_Texts();
    void Show_Values();
    void Button_FONT_SettingClick();
    void Button_FONT_DefaultClick();
    void Text_Size_Step(int step);
    void Data_Size_Step(int step);
    void ICO_OffSet_Step(int step);
    void CheckBox_FONT_Tools_BarClick(bool on);

Q_SIGNALS:
    // The fonts of the windows are to be applied again from the settings.
    void Fonts_Changed();
    // The indicator windows' margin changed.
    void Margin_Changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Apply_Own_Font();

    Settings_Class& settings_;
    QPushButton* Button_FONT_Setting = nullptr;
    QLabel* Label_FONT_Text_Size_Data = nullptr;
    QLabel* Label_FONT_Data_Size_Data = nullptr;
    QLabel* Label_FONT_ICO_OffSet_Data = nullptr;
    QCheckBox* CheckBox_FONT_Tools_Bar = nullptr;
    QPushButton* Button_FONT_Default = nullptr;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// The common font as a toolkit font: face, size and style.
QFont Common_Font(const Settings_Class& settings, const QString& face);
