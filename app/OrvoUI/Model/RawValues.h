#pragma once
// The app model's enumerations give their stored and sent texts through the
// platform table (a `rawValueTable` beside each enumeration); these names let
// model code and its callers read them without the namespace.

#include "RawValue/RawValue.h"

namespace OrvoUI::Model {

using platform::allCases;
using platform::allRawValues;
using platform::fromRawValue;
using platform::rawValue;

}  // namespace OrvoUI::Model
