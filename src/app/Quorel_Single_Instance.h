#pragma once

#include "core/Quorel_Owner.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user and program name. The newer instance
// asks a running older one to close and takes over the name; the older one
// then closes as if its user had closed it. An older instance that must not
// close yet (a firmware transfer runs) answers so; the newer one can then
// wait until the older one has ended.
class Single_Instance : public QObject
{
    Q_OBJECT
public:
    enum class Older { None, Closing, Busy };

    explicit Single_Instance(const QString& program_name, QObject* parent = nullptr);
    ~Single_Instance() override;

    // Sends the close request to a running instance (if any) and starts
    // listening. Returns whether another instance was asked to close.
    bool Start();
    bool Listening() const;
    QString Server_Name() const { return server_name_; }

    // After Start(): the older instance's answer, waited for in the event
    // loop up to `wait_ms`. An older program that does not answer counts as
    // closing.
    Older Older_Answer(int wait_ms = 1000);
    // Runs the event loop until the older instance has ended.
    void Wait_For_Older_End();

    // Whether this instance must finish something before it closes;
    // unowned: never.
    Owner_Slot<bool()> Busy;

    static QString Make_Server_Name(const QString& program_name);

Q_SIGNALS:
    // A newer instance asks this one to close.
    void Close_Requested();

private:
    void Accept();

    QString server_name_;
    QLocalServer* server_ = nullptr;
    QLocalSocket* older_ = nullptr;
    Older older_answer_ = Older::None;
};
