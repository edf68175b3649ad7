#pragma once

// The coroutine library types under one name: the desktop's libstdc++ has <coroutine>, the
// browser build's libc++ (Emscripten 3.1) only <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace loopline {
template <class Promise = void>
using CoroutineHandle = std::coroutine_handle<Promise>;
using SuspendAlways = std::suspend_always;
}  // namespace loopline
#else
#include <experimental/coroutine>
namespace loopline {
template <class Promise = void>
using CoroutineHandle = std::experimental::coroutine_handle<Promise>;
using SuspendAlways = std::experimental::suspend_always;
}  // namespace loopline
#endif
