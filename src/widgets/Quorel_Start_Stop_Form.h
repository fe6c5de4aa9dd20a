#pragma once

#include "core/Quorel_Owner.h"
#include "widgets/Quorel_Page.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// A tab whose S key toggles its Start/Stop button and runs it: the
// oscilloscope's and the auto-calibration's. The tab's content comes with
// its module, which owns Start_Stop.
class Start_Stop_Page : public QObject, public Quorel_Page
{
public:
    Start_Stop_Page(QWidget* tab, const QString& start_stop_button, const QStringList& ecu_controls);

    Owner_Slot<void()> Start_Stop;

    bool Page_Key(const Hot_Key& key) override;
    QStringList ECU_Controls() const override { return ecu_controls_; }

private:
    QWidget* tab_;
    QString button_;
    QStringList ecu_controls_;
};
