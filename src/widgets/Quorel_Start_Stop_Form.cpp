/*
 * Handles the S key on a start/stop tab: it flips the named button if one is found, then runs the
 * Start_Stop command.
 */
#include "widgets/Quorel_Start_Stop_Form.h"

#include <QAbstractButton>
#include <QWidget>

Start_Stop_Page::Start_Stop_Page(QWidget* tab, const QString& start_stop_button, const QStringList& ecu_controls)
    : QObject(tab), tab_(tab), button_(start_stop_button), ecu_controls_(ecu_controls)
{
}

bool Start_Stop_Page::Page_Key(const Hot_Key& key)
{
    if (key.Key != Qt::Key_S)
        return false;
    if (auto* button = tab_->findChild<QAbstractButton*>(button_)) {
        // A disabled button takes the key without running the command. When no button of that name
        // exists, the command still runs.
        if (!button->isEnabled())
            return true;
        button->setChecked(!button->isChecked());
    }
    Start_Stop.Run();
    return true;
}
