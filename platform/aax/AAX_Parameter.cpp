/*
 * Turns text into values and back for the display delegates, and stores and finds parameters for
 * the manager. Failed parsing returns false and leaves the output untouched.
 */
#include "platform/aax/AAX_Parameter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string AAX_CNumberDisplayDelegate::ValueToString(float value) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals_, static_cast<double>(value));
    return text;
}

bool AAX_CNumberDisplayDelegate::StringToValue(const std::string& text, float* value) const
{
    if (value == nullptr || text.empty()) return false;
    // strtof leaves errno alone on success, so an old ERANGE would otherwise reject good text.
    errno = 0;
    char* end = nullptr;
    // Parsing stops at the first character that cannot belong to the number, so "12 dB" gives 12.
    // Text without a number, out-of-range numbers, inf and nan are refused.
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool AAX_CStringDisplayDelegate::StringToValue(const std::string& text, bool* value) const
{
    if (value == nullptr) return false;
    for (int i = 0; i < 2; ++i)
        if (text == texts_[i])
        {
            *value = i == 1;
            return true;
        }
    return false;
}

void AAX_CParameterManager::AddParameter(std::unique_ptr<AAX_IParameter> parameter)
{
    if (parameter) parameters_.push_back(std::move(parameter));
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    return index >= 0 && index < NumParameters() ? parameters_[index].get() : nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const
{
    if (id == nullptr) return nullptr;
    // The first match wins if two parameters share an id.
    for (const auto& p : parameters_)
        if (p->Identifier() == id) return p.get();
    return nullptr;
}
