// Signatures of the functions the binding wraps: free functions, member
// functions (const or not) and lambdas. Internal to the binding.
#pragma once

#include <tuple>
#include <type_traits>

namespace lua::detail {

template <class R, class C, class... A>
struct FnInfo {
  using Result = R;
  using Class = C;  // void for free functions and lambdas
  using Args = std::tuple<A...>;
  static constexpr int kArity = sizeof...(A);
};

template <class F, class = void>
struct Fn;
template <class R, class... A>
struct Fn<R (*)(A...)> : FnInfo<R, void, A...> {};
template <class R, class... A>
struct Fn<R (*)(A...) noexcept> : FnInfo<R, void, A...> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...)> : FnInfo<R, C, A...> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const> : FnInfo<R, C, A...> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) noexcept> : FnInfo<R, C, A...> {};
template <class R, class C, class... A>
struct Fn<R (C::*)(A...) const noexcept> : FnInfo<R, C, A...> {};

// Lambdas and other function objects: the signature of their operator().
template <class R, class... A>
struct LambdaInfo : FnInfo<R, void, A...> {};
template <class M>
struct LambdaOf;
template <class R, class L, class... A>
struct LambdaOf<R (L::*)(A...) const> : LambdaInfo<R, A...> {};
template <class R, class L, class... A>
struct LambdaOf<R (L::*)(A...)> : LambdaInfo<R, A...> {};
template <class R, class L, class... A>
struct LambdaOf<R (L::*)(A...) const noexcept> : LambdaInfo<R, A...> {};
template <class R, class L, class... A>
struct LambdaOf<R (L::*)(A...) noexcept> : LambdaInfo<R, A...> {};
template <class F>
struct Fn<F, std::void_t<decltype(&F::operator())>> : LambdaOf<decltype(&F::operator())> {};

template <class Tuple>
struct TupleTail;
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
  using Head = H;
  using Tail = std::tuple<T...>;
};

// Args without its first element when Drop (the self of an extension method).
template <class Args, bool Drop>
struct DropFirst {
  using type = Args;
};
template <class H, class... T>
struct DropFirst<std::tuple<H, T...>, true> {
  using type = std::tuple<T...>;
};

}  // namespace lua::detail
