#pragma once

#include "core/Quorel_Owner.h"
#include "files/Quorel_CFG_Names.h"

#include <QString>

#include <optional>

class QWidget;
class Settings_Class;

// The Load and Save dialogs of configuration files. Each makes the chosen
// file current (settings written); the caller then loads or saves.

// What the dialogs show. A slot nobody owns shows the program's own: a
// QFileDialog with the filter "configuration files (*.cfg)" and a warning
// box with Yes and No; whoever answers instead (a script) owns the slot.
class CFG_Dialog_Shell
{
public:
    // The chosen full path, or nothing when cancelled.
    Owner_Slot<std::optional<QString>(QWidget* parent, const QString& folder, const QString& proposal, bool save)>
        Choose_File;
    // True for Yes.
    Owner_Slot<bool(QWidget* parent, const QString& question)> Ask;

    std::optional<QString> Chosen_File(QWidget* parent, const QString& folder, const QString& proposal,
                                       bool save) const;
    bool Yes_To(QWidget* parent, const QString& question) const;
};

// Returns the choice, or nothing when cancelled. Read choice.Load_Path.
std::optional<Load_Choice> Run_CFG_Load_Dialog(QWidget* parent, Settings_Class& settings,
                                               const CFG_Dialog_Shell& shell = CFG_Dialog_Shell());

// Returns the stored name (cut to the car number's length, ".cfg"), or
// nothing when cancelled. When the cut name is another existing file, the
// overwrite question is asked first; No opens the dialog again.
std::optional<QString> Run_CFG_Save_Dialog(QWidget* parent, Settings_Class& settings,
                                           const CFG_Dialog_Shell& shell = CFG_Dialog_Shell());

// Before an auto-calibration: asks Text("Error_OverWrite") when the car
// number was edited and its file exists; No opens the Save dialog. The
// current folder and name are written to the settings in either case.
// False when the Save dialog was cancelled.
bool Confirm_CFG_Overwrite(QWidget* parent, Settings_Class& settings, bool car_num_edited,
                           const CFG_Dialog_Shell& shell = CFG_Dialog_Shell());
