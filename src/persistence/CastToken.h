#pragma once
// The desktop's screen-cast restore token, kept in a file of its own in the data folder: it lets the next
// start share the screen without asking, so it is the owner's alone (mode 0600 before it takes its name).
// Not in Tintwise.ini, which other instances merge: a token is good for one start only, so one instance at
// a time casts, the one that holds the claim (a lock on a file beside the token, released with the process).
#include <QString>

namespace tw {

class TCastToken {
public:
    explicit TCastToken(QString folder);
    ~TCastToken();
    TCastToken(const TCastToken&) = delete;
    TCastToken& operator=(const TCastToken&) = delete;

    // Takes the claim for this process; false while another process holds it.
    bool Claim();
    bool Claimed() const { return FLock >= 0; }
    // The kept token; empty when there is none or it cannot be read.
    QString Load() const;
    // Keeps `token` in place of the one kept; an empty one removes the file. Failures go to the log: the
    // user is only asked again at the next start.
    void Save(const QString& token) const;

    QString FileName() const;

private:
    QString FFolder;
    int FLock = -1;
};

} // namespace tw
