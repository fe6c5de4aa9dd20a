// TForm_DTB: the client database.

#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class Client_Archive;
class Client_List;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class Texts_Listener;

// The clients database (TForm_DTB): every client file of the configuration
// folder with its car and owner data, rebuilt from what the archive keeps
// each time the dialog becomes the active window, sorted by a click on a
// header; Load (or a double click on a row) makes the chosen client current
// and loads it. Each activation also starts a rescan in the background: a
// progress bar shows it running, and what it finds updates the rows in place.
class TForm_DTB : public QDialog
{
    Q_OBJECT
public:
    TForm_DTB(Client_Archive& archive, std::function<QString()> folder, QWidget* parent = nullptr);
    ~TForm_DTB() override;

    // Shows the dialog, not modally, and brings it to the front.
    void Open();
    // Rebuilds the list from the kept clients and rescans the folder (what
    // activation does).
    void Rebuild();
    void Apply_Texts();

Q_SIGNALS:
    // The chosen client's file name (car number + ".cfg"): made current
    // and loaded by the owner.
    void Client_Chosen(const QString& file_name);

public:
    Client_List& List() { return *list_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load_Selected();
    void Place();
    void Show_Progress();
    void Show_Comment();

    Client_Archive& archive_;
    std::function<QString()> folder_;
    Client_List* list_;
    QTableView* ListView_DTB;
    QLabel* Label_DTB_Comments;
    QPlainTextEdit* Memo_DTB_Comments;
    QPushButton* Button_DTB_Load;
    QProgressBar* ProgressBar_DTB_Refresh;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the dialog behind the Archive button.
void Open_Client_Database(QDialog* dialog);
