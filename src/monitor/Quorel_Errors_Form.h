// TForm_QuorelGAS, TabSheet_Errors: the Errors tab.

#pragma once

#include "widgets/Quorel_Page.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class Live_Monitor;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Texts_Listener;


// The Errors tab: the errors seen since start, the ECU's current errors,
// their clearing and the processor clock the ECU reports.
class Errors_Page : public QWidget, public Quorel_Page
{
    Q_OBJECT
public:
    Errors_Page(QWidget* page, Live_Monitor& monitor);
    ~Errors_Page() override;

    void Apply_Texts();
    QStringList ECU_Controls() const override { return {QStringLiteral("Button_ERR_Clear")}; }
    void Show_Errors();
    void Show_CPU_Freq();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show_List(QPlainTextEdit* memo, const QLabel* caption, const QStringList& lines);

    Live_Monitor& monitor_;
    QLabel* Label_ERR_History = nullptr;
    QPlainTextEdit* Memo_ERR_History = nullptr;
    QLabel* Label_ERR_Current = nullptr;
    QPlainTextEdit* Memo_ERR_Current = nullptr;
    QPushButton* Button_ERR_Clear = nullptr;
    QLabel* Label_ERR_CPU_Freq = nullptr;
    QLabel* Label_ERR_CPU_Freq_MHz = nullptr;
    QLabel* Label_ERR_CPU_Freq_Dim = nullptr;
    QPushButton* Button_ERR_Change_Freq = nullptr;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
