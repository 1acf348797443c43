// The kit's pool and factory names. The kit uses the framework's bounded,
// locked pool and its factories as they are (same rules, same errors):
//
//   auto factory = std::make_shared<ConstructorFactory<ZuStringBuilder>>();
//   factory->WithArgs(8192);
//   ZuPool<ZuStringBuilder> pool(factory, /*initLength*/ 0, /*maxLength*/ 100);
//   std::unique_ptr<ZuStringBuilder> builder = pool.Retrive();
//   pool.Recycle(std::move(builder));
#pragma once

#include "core/zu_factory.h"
#include "core/zu_pool.h"

namespace Zuvanti::Tessel::Core {

template <class T>
using IZuPool = ZuFramework::IZuPool<T>;
template <class T>
using ZuPool = ZuFramework::ZuPool<T>;
template <class T>
using IFactory = ZuFramework::IZuFactory<T>;
template <class T>
using ConstructorFactory = ZuFramework::ZuConstructorFactory<T>;

}  // namespace Zuvanti::Tessel::Core
