/*
 * Runs the Load and Save dialogs of configuration files and the overwrite check before an
 * auto-calibration, all through CFG_Dialog_Shell, whose two slots, when owned, answer in place of
 * the file dialog and the Yes/No box. Each path that ends with a file accepted calls
 * Store_Current_CFG, so that file is current and in the settings before the caller loads or saves.
 * The naming rules come from helpers such as Decide_Load_Choice and Save_Name_For_Choice.
 */
#include "files/Quorel_CFG_Dialog.h"

#include "files/Quorel_CFG_Current.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Settings.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const char* const Filter = "configuration files (*.cfg)";

std::optional<QString> Choose_With_File_Dialog(QWidget* parent, const QString& folder, const QString& proposal,
                                               bool save)
{
    QFileDialog dialog(parent, QString(), folder, QString::fromLatin1(Filter));
    dialog.setObjectName(save ? QStringLiteral("CFG_Save_Dialog") : QStringLiteral("CFG_Load_Dialog"));
    // Save mode accepts a name that does not exist yet; load mode accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("cfg"));
    if (!proposal.isEmpty())
        dialog.selectFile(proposal);
    // A cancel, or an accept with no file selected, gives nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool Ask_With_Warning_Box(QWidget* parent, const QString& question)
{
    return QMessageBox::warning(parent, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString Overwrite_Question(const QString& path)
{
    return Overwrite_Question_Text(path, Text(QStringLiteral("Error_OverWrite")));
}

}   // namespace

std::optional<QString> CFG_Dialog_Shell::Chosen_File(QWidget* parent, const QString& folder, const QString& proposal,
                                                     bool save) const
{
    return Choose_File ? Choose_File(parent, folder, proposal, save)
                       : Choose_With_File_Dialog(parent, folder, proposal, save);
}

bool CFG_Dialog_Shell::Yes_To(QWidget* parent, const QString& question) const
{
    return Ask ? Ask(parent, question) : Ask_With_Warning_Box(parent, question);
}

std::optional<Load_Choice> Run_CFG_Load_Dialog(QWidget* parent, Settings_Class& settings, const CFG_Dialog_Shell& shell)
{
    // The History folder is an ordinary folder here (no hidden attribute),
    // so there is nothing to make visible before the dialog opens.
    const QString proposal = Load_Dialog_Proposal(settings.CFG_File_Path, settings.CFG_File_Name);
    // The dialog opens in the current folder, proposing what Load_Dialog_Proposal derives from the
    // current folder and name.
    const std::optional<QString> path = shell.Chosen_File(parent, settings.CFG_File_Path, proposal, false);
    if (!path)
        return std::nullopt;
    const Load_Choice choice = Decide_Load_Choice(settings.CFG_File_Path, settings.CFG_File_Name, *path);
    // The chosen file becomes current before the caller loads it.
    Store_Current_CFG(settings, choice.CFG_File_Path, choice.CFG_File_Name);
    return choice;
}

std::optional<QString> Run_CFG_Save_Dialog(QWidget* parent, Settings_Class& settings, const CFG_Dialog_Shell& shell)
{
    // Repeats until a name is accepted or the dialog is cancelled; No to the overwrite question
    // opens the dialog again in the current folder.
    for (;;) {
        const std::optional<QString> path =
            shell.Chosen_File(parent, settings.CFG_File_Path, settings.CFG_File_Name, true);
        if (!path)
            return std::nullopt;
        const Path_Parts chosen = Split_Path(*path);
        // The stored name can differ from the typed one; the overwrite question and the settings
        // both use the stored name.
        const QString stored = Save_Name_For_Choice(chosen.Name);
        if (Save_Needs_Overwrite_Question(chosen.Folder, chosen.Name, stored) &&
            !shell.Yes_To(parent, Overwrite_Question(chosen.Folder + QLatin1Char('/') + stored)))
            continue;
        Store_Current_CFG(settings, chosen.Folder, stored);
        return stored;
    }
}

bool Confirm_CFG_Overwrite(QWidget* parent, Settings_Class& settings, bool car_num_edited,
                           const CFG_Dialog_Shell& shell)
{
    // The question comes only when Overwrite_Question_Needed asks for it; No sends the user to the
    // Save dialog instead of overwriting.
    if (Overwrite_Question_Needed(car_num_edited, settings.CFG_File_Path, settings.CFG_File_Name) &&
        !shell.Yes_To(parent, Overwrite_Question(Current_CFG_Path(settings)))) {
        const bool chosen = Run_CFG_Save_Dialog(parent, settings, shell).has_value();
        // The edited flag is cleared only when a file was chosen; on cancel it stays set and false
        // is returned.
        if (chosen)
            settings.CFG_Car_Num_Edited = false;
        return chosen;
    }
    // Reached on Yes or when no question was due: the current folder and name are written again
    // and the flag cleared.
    Store_Current_CFG(settings, settings.CFG_File_Path, settings.CFG_File_Name);
    settings.CFG_Car_Num_Edited = false;
    return true;
}
