// Live sampling where the desktop lends the screen only with the user's consent (a Wayland session): the
// question in the program's own words, the desktop's screen cast behind it, and what the hint line says
// while sharing is not live. Ctrl+L, or a click on the hint line, shares the screen or stops sharing it.
#include "app/MainForm.h"

#include "persistence/CastToken.h"
#include "persistence/TintwiseOptions.h"
#include "platform/Platform.h"
#include "toolkit/Log.h"
#include "toolkit/Timer.h"

#include <QPointer>
#include <QTimer>

namespace tw {

namespace {

const QString kShareQuestion = QStringLiteral(
    "Live sampling on this desktop works by sharing the screen with Tintwise: the magnifier and the "
    "colour then follow the pointer.\n\n"
    "While the screen is shared, the desktop shows its screen-sharing indicator. Nothing leaves this "
    "computer: the pictures go to Tintwise alone, and none is stored.\n\n"
    "Share the screen with Tintwise now? Ctrl+L, or a click on the line under the chips, turns sharing "
    "on or off at any time.");

// For the log, which a bug report carries.
const char* ShareName(TScreenShare share)
{
    switch (share) {
    case TScreenShare::None: return "none";
    case TScreenShare::Probing: return "probing";
    case TScreenShare::Unasked: return "unasked";
    case TScreenShare::Starting: return "starting";
    case TScreenShare::Waiting: return "waiting";
    case TScreenShare::Live: return "live";
    case TScreenShare::OffShared: return "pointer off the shared monitors";
    case TScreenShare::Declined: return "declined";
    case TScreenShare::Refused: return "refused";
    case TScreenShare::Ended: return "ended";
    case TScreenShare::Stopped: return "stopped";
    case TScreenShare::Paused: return "paused";
    }
    return "?";
}

} // namespace

void TfrmMain::OfferScreenShare()
{
    FCastToken = std::make_unique<TCastToken>(FDataFolder);
    FPlatform.WatchScreenShare([self = QPointer<TfrmMain>(this)] {
        if (self)
            self->ScreenShareChanged();
    });
    // Only the instance that holds the claim reads or keeps the token: a token is good for one start.
    FPlatform.OfferScreenShare(
        {[this] { return FCastToken->Claimed() ? FCastToken->Load() : QString(); },
         [this](const QString& token) {
             if (FCastToken->Claimed())
                 FCastToken->Save(token);
         }});
}

void TfrmMain::ScreenShareChanged()
{
    const TScreenShare share = FPlatform.ScreenShare();
    qCInfo(lcSampling).noquote() << "screen share:" << ShareName(share) << FPlatform.ScreenShareReason();
    if (share == TScreenShare::Unasked && !FShareAsked && !FClosed) {
        FShareAsked = true;
        if (!FCastToken->Claim()) {
            FShareElsewhere = true;
        } else if (!FCastToken->Load().isEmpty()) {
            // The user agreed before: the kept token restores the choice with no dialog.
            FPlatform.StartScreenShare(*this);
        } else if (!Options->ShareDeclined) {
            // Once the window shows: the question is about it.
            QTimer::singleShot(0, this, [this] { AskToShareScreen(); });
        }
    }
    // The loop may rest waiting for a stream that no longer sends: it runs on its timer again, and its
    // next tick finds the source as it now is.
    if (FStreamRest) {
        StopResting();
        timTintwise->SetEnabled(!FMinimized && !FClosed);
    }
    UpdateHint();
}

void TfrmMain::AskToShareScreen()
{
    if (FClosed || ShareRunning(FPlatform.ScreenShare()))
        return;
    const bool yes = ShareQuestion ? ShareQuestion(kShareQuestion) : false;
    Options->ShareDeclined = !yes;
    if (yes)
        FPlatform.StartScreenShare(*this);
    UpdateHint();
}

void TfrmMain::ToggleScreenShare()
{
    const TScreenShare share = FPlatform.ScreenShare();
    if (share == TScreenShare::None || share == TScreenShare::Probing || FShareElsewhere)
        return;
    if (ShareRunning(share)) {
        FPlatform.StopScreenShare(false);
        return;
    }
    if (!FCastToken->Claim()) {
        FShareElsewhere = true;
        UpdateHint();
        return;
    }
    // Asked in the program's words first, unless the user already agreed once (a kept token).
    if (FCastToken->Load().isEmpty()) {
        AskToShareScreen();
        return;
    }
    Options->ShareDeclined = false;
    FPlatform.StartScreenShare(*this);
}

QString TfrmMain::ScreenShareHint()
{
    if (FShareElsewhere)
        return QStringLiteral("Another Tintwise shares the screen: Ctrl+P picks a Color");
    switch (FPlatform.ScreenShare()) {
    case TScreenShare::None:
    case TScreenShare::Live: return {};
    case TScreenShare::Probing: return QStringLiteral("Looking for the desktop's screen sharing...");
    case TScreenShare::Unasked: return QStringLiteral("Ctrl+L shares the screen for live colors; Ctrl+P picks");
    case TScreenShare::Starting: return QStringLiteral("Waiting for the desktop to share the screen...");
    case TScreenShare::Waiting: return QStringLiteral("Waiting for the desktop's first picture...");
    case TScreenShare::OffShared: return QStringLiteral("The pointer is over a screen that is not shared");
    case TScreenShare::Declined: return QStringLiteral("Screen not shared: Ctrl+L asks again, Ctrl+P picks");
    case TScreenShare::Refused: return QStringLiteral("The desktop refused to share the screen: Ctrl+P picks");
    case TScreenShare::Ended: return QStringLiteral("Screen sharing ended: Ctrl+L shares, Ctrl+P picks");
    case TScreenShare::Stopped: return QStringLiteral("Screen sharing stopped: Ctrl+L shares, Ctrl+P picks");
    case TScreenShare::Paused: return QStringLiteral("Screen sharing paused while minimised");
    }
    return {};
}

} // namespace tw
