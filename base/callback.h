#ifndef BASE_CALLBACK_H_
#define BASE_CALLBACK_H_

#include <functional>

namespace base {

// A unit of work posted to a message loop or run by a timer.
using OnceClosure = std::function<void()>;
using RepeatingClosure = std::function<void()>;
using Closure = std::function<void()>;

}  // namespace base

#endif  // BASE_CALLBACK_H_
