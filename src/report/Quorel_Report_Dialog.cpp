/*
 * Builds the Report button's menu and its two actions, saving the report as a PDF and printing it.
 * Every dialog and error message goes through the slots of a Report_Shell, which
 * Default_Report_Shell fills with the real dialogs. Each action returns early when the slot it
 * needs is empty. The Report_Source is called only once an action runs, so the report shows the
 * state at that moment. Show_Report_Menu keeps one Report_Menu per button, finds it again by
 * object name, and refreshes its shell, source, proposal and texts on every showing.
 */
#include "report/Quorel_Report_Dialog.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// A caption without the dots that say a dialog follows.
QString Dialog_Caption(const QString& text)
{
    // Strips every trailing period or ellipsis character, so a translated "Save as PDF..." becomes
    // "Save as PDF"; trimmed() then drops any space that stood before the dots.
    QString caption = text;
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QChar(0x2026)))
        caption.chop(1);
    return caption.trimmed();
}

// The message is the translated caption, a space, then what was being written (a path or a printer
// name), a newline and the reason.
QString Report_Error_Text(const QString& what, const QString& reason)
{
    return Caption_Text(QStringLiteral("Error_Report_Not_Written"), QStringLiteral("The report could not be written:"))
           + QLatin1Char(' ') + what + QLatin1Char('\n') + reason;
}

} // namespace

Report_Shell Default_Report_Shell()
{
    Report_Shell shell;
    Must_Own(shell.Save_File.Own([](QWidget* parent, const QString& caption, const QString& proposal,
                                    const QString& filter) {
        // An empty string comes back when the dialog is cancelled, which Save_Report_PDF treats as
        // "nothing to do".
        return QFileDialog::getSaveFileName(parent, caption, proposal, filter);
    }),
             "report file dialog");
    Must_Own(shell.Choose_Printer.Own([](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        // Only an accepted dialog counts; the dialog applies the chosen settings to the printer
        // passed in.
        return dialog.exec() == QDialog::Accepted;
    }),
             "report print dialog");
    Must_Own(shell.Show_Error.Own([](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, Text(QStringLiteral("Error_Message")), text);
    }),
             "report error message");
    // With Open_PDF left unset, Save_Report_PDF writes the file and returns its path but opens
    // nothing.
    return shell;
}

QString Report_Proposal(const QString& car_folder, const QString& car_num)
{
    // A blank or whitespace-only car number falls back to "Report"; folder "/cars" with number "
    // AB12 " gives "/cars/AB12.pdf".
    const QString name = car_num.trimmed().isEmpty() ? QStringLiteral("Report") : car_num.trimmed();
    return QDir(car_folder).filePath(name + QStringLiteral(".pdf"));
}

QString Save_Report_PDF(QWidget* parent, const Report_Shell& shell, const Report_Source& source,
                        const QString& proposal)
{
    // Without a Save_File slot there is no way to ask for a path, so nothing is written and the
    // result looks like a cancel.
    if (!shell.Save_File)
        return QString();
    // Uses the same text key as the menu action, minus its dots, so dialog title and menu entry
    // stay in the same language.
    const QString caption = Dialog_Caption(Caption_Text(QStringLiteral("Report_PDF"), QStringLiteral("Save as PDF")));
    QString path = shell.Save_File(parent, caption, proposal, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return QString();
    // The check ignores case, so "x.PDF" is kept as it is and "report" becomes "report.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // A returned string means the write failed; source() is called here, after the dialog has
    // closed.
    if (const std::optional<QString> error = Write_Report_PDF(path, source())) {
        if (shell.Show_Error)
            shell.Show_Error(parent, Report_Error_Text(path, *error));
        return QString();
    }
    // The file is opened only after a successful write, and only when a slot is set.
    if (shell.Open_PDF)
        shell.Open_PDF(path);
    return path;
}

bool Print_Report(QWidget* parent, const Report_Shell& shell, const Report_Source& source)
{
    if (!shell.Choose_Printer)
        return false;
    // High resolution, A4 portrait, regardless of the printer's own defaults.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The report keeps its own margins from the paper's edge.
    printer.setFullPage(true);
    // This first snapshot only names the print job and its creator, which the dialog may show.
    const Report_Input input = source();
    printer.setDocName(Caption_Text(QStringLiteral("Report_Title"), QStringLiteral("Installation report"))
                       + QLatin1Char(' ') + input.Facts.Car_Num);
    printer.setCreator(input.Facts.Program);
    // A cancelled dialog paints nothing and shows no message.
    if (!shell.Choose_Printer(printer, parent))
        return false;
    // The dialog took its time: the report as it is now.
    if (Paint_Report(printer, source()) == 0) {
        // A result of zero from Paint_Report counts as failure; the message names the printer and
        // its output file name as the reason.
        if (shell.Show_Error)
            shell.Show_Error(parent, Report_Error_Text(printer.printerName(), printer.outputFileName()));
        return false;
    }
    return true;
}

namespace {

// The menu keeps what its showing brought: the shell and the report of the moment.
class Report_Menu : public QMenu
{
public:
    // Parented to the button, so Show_Report_Menu finds it again as a direct child and it is
    // deleted with the button. The actions start without text because Show sets the texts on every
    // showing, which picks up a language change.
    explicit Report_Menu(QPushButton* button) : QMenu(button), button_(button)
    {
        setObjectName(QStringLiteral("Menu_CFG_Report"));
        pdf_ = addAction(QString());
        pdf_->setObjectName(QStringLiteral("Action_CFG_Report_PDF"));
        print_ = addAction(QString());
        print_->setObjectName(QStringLiteral("Action_CFG_Report_Print"));
        connect(pdf_, &QAction::triggered, this,
                [this]() { Save_Report_PDF(button_->window(), shell_, source_, proposal_ ? proposal_() : QString()); });
        connect(print_, &QAction::triggered, this, [this]() { Print_Report(button_->window(), shell_, source_); });
    }

    void Show(const Report_Shell& shell, const Report_Source& source, const std::function<QString()>& proposal)
    {
        // Each showing replaces what the previous one stored.
        shell_ = shell;
        source_ = source;
        proposal_ = proposal;
        pdf_->setText(Caption_Text(QStringLiteral("Report_PDF"), QStringLiteral("Save as PDF...")));
        print_->setText(Caption_Text(QStringLiteral("Report_Print"), QStringLiteral("Print...")));
        // The PDF entry is highlighted when the menu opens.
        setActiveAction(pdf_);
        // The menu opens at the button's bottom-left corner, converted to screen coordinates.
        popup(button_->mapToGlobal(QPoint(0, button_->height())));
    }

private:
    QPushButton* button_;
    QAction* pdf_;
    QAction* print_;
    Report_Shell shell_;
    Report_Source source_;
    std::function<QString()> proposal_;
};

} // namespace

void Show_Report_Menu(QPushButton* button, const Report_Shell& shell, const Report_Source& source,
                      const std::function<QString()>& proposal)
{
    // Looks only at the button's direct children with this name; the dynamic_cast yields null for
    // any other QMenu, and then a new Report_Menu is made.
    auto* menu = dynamic_cast<Report_Menu*>(
        button->findChild<QMenu*>(QStringLiteral("Menu_CFG_Report"), Qt::FindDirectChildrenOnly));
    if (!menu)
        menu = new Report_Menu(button);
    menu->Show(shell, source, proposal);
}
