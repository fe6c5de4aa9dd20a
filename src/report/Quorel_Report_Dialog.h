#pragma once

#include "core/Quorel_Owner.h"
#include "report/Quorel_Report.h"

#include <QString>

#include <functional>

class QPrinter;
class QPushButton;
class QWidget;

// The Report button's two ways: "Save as PDF..." into a file the installer
// chooses (proposed beside the car's file, named after the car), opened
// once written, and "Print..." through the system's print dialog.

// The dialogs and the desktop, as the window provides them; tests replace them.
struct Report_Shell
{
    // The chosen path, empty when cancelled.
    Owner_Slot<QString(QWidget* parent, const QString& caption, const QString& proposal, const QString& filter)>
        Save_File;
    // True when the printer was chosen and set up (QPrintDialog by default).
    Owner_Slot<bool(QPrinter& printer, QWidget* parent)> Choose_Printer;
    // The written PDF for the installer to see.
    Owner_Slot<void(const QString& path)> Open_PDF;
    // A report that could not be written or printed.
    Owner_Slot<void(QWidget* parent, const QString& text)> Show_Error;
};
// The real dialogs; Open_PDF has no owner yet.
Report_Shell Default_Report_Shell();

// The report as it is at the moment of the choice.
using Report_Source = std::function<Report_Input()>;

// The PDF's proposed path: in the car file's folder, the car number + ".pdf"
// ("Report.pdf" without a car number).
QString Report_Proposal(const QString& car_folder, const QString& car_num);

// Save as PDF: asks for the path, writes the report, opens it. The path
// written, empty when cancelled or failed.
QString Save_Report_PDF(QWidget* parent, const Report_Shell& shell, const Report_Source& source,
                        const QString& proposal);
// Print: the print dialog, then the pages. True when printed.
bool Print_Report(QWidget* parent, const Report_Shell& shell, const Report_Source& source);

// The menu under the button ("Menu_CFG_Report" with "Action_CFG_Report_PDF"
// and "Action_CFG_Report_Print"), its texts in the selected language.
void Show_Report_Menu(QPushButton* button, const Report_Shell& shell, const Report_Source& source,
                      const std::function<QString()>& proposal);
