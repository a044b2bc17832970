/*
 * Extends the option menu with a face that reports the effect's state and with an about box. The
 * state setters store a flag and mark the view dirty; draw then asks faceText which state wins.
 * addAboutBox appends its entries to the menu, creates the box and hands it to the frame. After
 * that, control changes have to be passed to handleAboutSelection, which keeps the showing flag in
 * step with the box.
 */
#include "editor/COptionsButton.h"

#include "editor/CAboutSplash.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

namespace {

constexpr CColor kFaceBackground{18, 18, 20, 255};
constexpr CColor kDisabledText{230, 70, 60, 255};
constexpr CColor kStateText{236, 190, 90, 255};
constexpr size_t kMaxVersionText = 255;

}  // namespace

COptionsButton::COptionsButton(const CRect& viewSize, CControlListener* buttonListener, int32_t buttonTag,
                               CBitmap* backdropImage, int32_t editorEntries)
    : COptionMenu(viewSize, buttonListener, buttonTag, nullptr, nullptr, kCheckStyle),
      backdrop(backdropImage),
      entryCount(editorEntries)
{
    if (backdrop != nullptr) {
        backdrop->remember();
    }
}

COptionsButton::~COptionsButton()
{
    if (backdrop != nullptr) {
        backdrop->forget();
    }
}

void COptionsButton::setDisabled(bool isDisabled)
{
    disabled = isDisabled;
    setDirty();
}

void COptionsButton::setBypassed(bool isBypassed)
{
    bypassed = isBypassed;
    setDirty();
}

void COptionsButton::setSuspended(bool isSuspended)
{
    suspended = isSuspended;
    setDirty();
}

void COptionsButton::setBypassText(const char* text)
{
    // Null becomes an empty text, which makes the bypassed state look like the normal face.
    bypassText = text != nullptr ? text : "";
    setDirty();
}

// The order of the tests is the precedence. The bypass text points into bypassText, so a caller
// must not keep the pointer across a setBypassText.
const char* COptionsButton::faceText() const
{
    if (disabled) {
        return "DISABLED";
    }
    if (suspended) {
        return "Off";
    }
    if (bypassed) {
        return bypassText.c_str();
    }
    return "";
}

void COptionsButton::draw(CDrawContext* context)
{
    if (backdrop != nullptr) {
        backdrop->draw(context, size, CPoint(size.left, size.top));
    }
    const char* text = faceText();
    if (text[0] != '\0') {
        context->setFillColor(kFaceBackground);
        // Inset by one pixel so that a rim of the backdrop stays visible around the filled face.
        CRect inner = size;
        inner.left += 1;
        inner.top += 1;
        inner.right -= 1;
        inner.bottom -= 1;
        context->fillRect(inner);
        if (disabled) {
            context->setFont(kNormalFontVeryBig);
            context->setFontColor(kDisabledText);
            context->drawString(text, size, false, kCenterText);
        } else {
            context->setFont(kNormalFontVerySmall);
            context->setFontColor(kStateText);
            CRect textArea = size;
            textArea.left += 4;
            context->drawString(text, textArea, false, kLeftText);
        }
    }
    setDirty(false);
}

void COptionsButton::addAboutBox(CFrame* targetFrame, CBitmap* aboutImage, CBitmap* windowBackground,
                                 const char* version, const char* menuText, int32_t placement)
{
    versionText = version != nullptr ? std::string(version).substr(0, kMaxVersionText) : std::string();
    addEntry("-");
    aboutEntry = addEntry(menuText);
    entryCount += 2;
    // The separator and the About entry are already in the menu and counted here. Without the
    // frame or a bitmap the box stays null, and handleAboutSelection then returns false for the
    // About entry too.
    if (targetFrame == nullptr || aboutImage == nullptr || windowBackground == nullptr) {
        return;
    }
    const int32_t imageWidth = aboutImage->getWidth();
    const int32_t imageHeight = aboutImage->getHeight();
    // A 400 by 300 image on a 600 by 500 background gets left 100, and top 100 when centred or 200
    // at the bottom.
    const int32_t left = (windowBackground->getWidth() - imageWidth) / 2;
    const int32_t top = placement == kAboutCentred ? (windowBackground->getHeight() - imageHeight) / 2
                                                   : windowBackground->getHeight() - imageHeight;
    const CRect display(left, top, left + imageWidth, top + imageHeight);
    aboutBox = new CAboutSplash(CRect(0, 0, 1, 1), listener, tag, aboutImage, display, CPoint(0, 0));
    aboutBox->setVersionText(&versionText);
    aboutBox->setValue(0.0f);
    aboutBox->setDefaultValue(0.0f);
    targetFrame->addView(aboutBox);
}

bool COptionsButton::handleAboutSelection(CControl* control)
{
    if (aboutBox == nullptr) {
        return false;
    }
    if (control == aboutBox) {
        // A click on the box: it hid itself, or (on the trigger pixel) showed itself.
        if (aboutBox->getValue() > 0.5f) {
            showing = true;
        } else {
            hideAbout();
        }
        return true;
    }
    // The last result is a position within one menu, so the menu must match as well. While the box
    // is showing, choosing About again falls through to false.
    if (!showing && control == this && getLastMenu() == this && aboutEntry >= 0 && getLastResult() == aboutEntry) {
        showAbout();
        return true;
    }
    return false;
}

void COptionsButton::showAbout()
{
    if (aboutBox == nullptr) {
        return;
    }
    aboutBox->setValue(1.0f);
    aboutBox->setDirty();
    showing = true;
}

// The box's own value is left alone: when handleAboutSelection calls this, that value is already
// at or below 0.5.
void COptionsButton::hideAbout()
{
    showing = false;
    checkEntry(aboutEntry, false);
}
