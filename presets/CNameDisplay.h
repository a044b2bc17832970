#pragma once
// The preset bar's name display.

#include <string>

#include "sdk/gui/CView.h"

/// A one-line text on a light field: the preset's name, with its folder path and edit mark
/// as the bar decides. Text that does not fit keeps its end in view. [main thread]
class CNameDisplay : public CView {
public:
    explicit CNameDisplay(const CRect& size);

    void setText(const std::string& newText);
    const std::string& getText() const { return text; }
    void setFont(int32_t fontId) { font = fontId; }

    void draw(CDrawContext* context) override;

private:
    std::string text;
    int32_t font = 4;
};
