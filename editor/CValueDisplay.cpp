/*
 * Keeps two numbers apart: the real value, which is shown as text, and the normalised control
 * value, which bounceValue parses from the text.
 */
#include "editor/CValueDisplay.h"

CValueDisplay::CValueDisplay(const CRect& viewSize, CControlListener* displayListener, int32_t displayTag)
    : CTextEdit(viewSize, displayListener, displayTag)
{
}

CValueDisplay::~CValueDisplay() = default;

void CValueDisplay::configure(const corvel::ParameterDescriptor& descriptor, const corvel::ValueTextSettings& textSettings)
{
    minValue = descriptor.minValue;
    maxValue = descriptor.maxValue;
    displayType = descriptor.displayType;
    curve = descriptor.curve;
    settings = textSettings;
}

void CValueDisplay::setValue(float newRealValue)
{
    realValue = newRealValue;
    char shown[64];
    corvel::formatEditorValue(newRealValue, minValue, maxValue, displayType, settings, shown, sizeof shown);
    setText(shown);
}

// realValue is not updated here, so getRealValue keeps the last number given to setValue.
void CValueDisplay::bounceValue()
{
    value = corvel::parseValueText(text.c_str(), minValue, maxValue, curve, settings.stretch);
}
