#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vantelle {

using TemplateValue = std::pair<std::string_view, std::string_view>;

// `text` with every «name» replaced by the value paired with `name`, in one pass, so a value
// that happens to contain «...» is written as it stands. A name without a value is a bug in the
// calling template: throws std::logic_error.
std::string fill_template(std::string_view text, std::initializer_list<TemplateValue> values);

} // namespace vantelle
