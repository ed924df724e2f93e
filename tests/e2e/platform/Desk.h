#pragma once
// The test's own X client: puts known pixels on a private X server (override-redirect windows with a
// plain or patterned background, the root's background) and reads window properties back.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

struct xcb_connection_t;

namespace twtest {

class Desk {
public:
    explicit Desk(const QString& display);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    bool Connected() const;
    void SetRootBackground(std::uint32_t rgb);
    // A mapped override-redirect window (it stays above managed ones) of one colour, or of a pattern
    // given as a function of the window's own pixel coordinates. Returns its id.
    std::uint32_t Window(const QRect& r, std::uint32_t rgb);
    std::uint32_t PatternWindow(const QRect& r, const std::function<std::uint32_t(int x, int y)>& rgb);
    void Destroy(std::uint32_t window);
    // The pointer as this client sees it.
    QPoint Pointer();
    // Waits until the server has handled everything sent so far.
    void Sync();

    // Takes CLIPBOARD with a window of its own and never answers a request for it (this client reads no
    // events); `none`: leaves the clipboard without an owner instead.
    void TakeClipboard(bool none = false);
    // The clipboard's owner window, 0 when none.
    std::uint32_t ClipboardOwner();
    QByteArray Property(std::uint32_t window, const char* name);
    void SetProperty(std::uint32_t window, const char* name, const char* type, const QByteArray& value);

private:
    std::uint32_t Atom(const char* name);
    std::uint32_t Create(const QRect& r, std::uint32_t mask, const std::vector<std::uint32_t>& values);

    xcb_connection_t* FConnection;
    std::uint32_t FRoot = 0;
    std::uint8_t FDepth = 0;
    std::uint32_t FVisual = 0;
    std::uint32_t FClipboardWindow = 0;
};

} // namespace twtest
