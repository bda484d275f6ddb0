// Whether the tests run under AddressSanitizer: a few checks measure or limit
// the process's memory, which the sanitizer's shadow memory and quarantine
// change.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VUNDRAL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUNDRAL_ADDRESS_SANITIZER 1
#endif
#endif

namespace vundral::test_support {

#ifdef VUNDRAL_ADDRESS_SANITIZER
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace vundral::test_support
