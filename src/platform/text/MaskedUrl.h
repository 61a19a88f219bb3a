#pragma once

#include <string>
#include <string_view>

namespace zv {

// url as shown anywhere but its own cell and the editor's field, and as logged: the password
// masked ("http://user:***@host/"), also one holding a raw "/" or "#", and so are the values
// of query parameters that carry signatures or tokens ("?sig=***").
std::string maskedUrl(std::string_view url);

} // namespace zv
