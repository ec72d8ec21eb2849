#pragma once
// class.html: the class on one self-contained, printable page.
#include <string>

#include "report/class_summary.h"

namespace gq {

std::string ClassHtml(const ClassInput& in);
// The rules of a table's standing in words, as the class page states them.
std::string TableRulesText();

}  // namespace gq
