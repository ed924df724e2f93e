#pragma once
// A hue/saturation square beside a luminance bar, as one colour picker: the colour is the bar's, that is
// the square's hue and saturation at the bar's luminance (HSL).
#include "pickers/CompositePicker.h"

namespace tw {

class THSColorPicker;
class TLColorPicker;

class THSLColorPicker : public TCompositePicker {
    Q_OBJECT
public:
    explicit THSLColorPicker(QWidget* parent = nullptr);
    ~THSLColorPicker() override;

    void SetSelectedColor(TColor value);
    // The cached luminance: a write is kept even where the bar clamps it, until a child reports a change.
    void SetLuminance(int value);
    int LuminanceIncrement() const { return FLuminanceIncrement; }
    void SetLuminanceIncrement(int value);
    QString HSPickerHintFormat() const { return FSquareSettings.HintFormat; }
    void SetHSPickerHintFormat(const QString& value) { SetSquareHintFormat(value); }
    QString LPickerHintFormat() const { return FBarSettings.HintFormat; }
    void SetLPickerHintFormat(const QString& value) { SetBarHintFormat(value); }
    QMenu* HSPickerPopupMenu() const { return FSquareSettings.PopupMenu; }
    void SetHSPickerPopupMenu(QMenu* value) { SetSquarePopupMenu(value); }
    QMenu* LPickerPopupMenu() const { return FBarSettings.PopupMenu; }
    void SetLPickerPopupMenu(QMenu* value) { SetBarPopupMenu(value); }
    TCursor HSPickerCursor() const { return FSquareSettings.Cursor; }
    void SetHSPickerCursor(TCursor value) { SetSquareCursor(value); }
    TCursor LPickerCursor() const { return FBarSettings.Cursor; }
    void SetLPickerCursor(TCursor value) { SetBarCursor(value); }

    THSColorPicker& HSSquare() const { return *FHSSquare; }
    TLColorPicker& LBar() const { return *FLBar; }

private:
    void HSSquareChanged();
    void LBarChanged();
    void UpdateValues();

    THSColorPicker* FHSSquare = nullptr;
    TLColorPicker* FLBar = nullptr;
    int FLuminanceIncrement = 1;
};

} // namespace tw
