/*
 * Exposes the kits' data types to Lua scripts. The store part first runs a small Lua chunk that
 * makes the namespace tables and the product type constants, then binds the product classes. The
 * push part binds the event arguments with constructors, so a script can build a message, fill it
 * and wrap it for a handler. RegisterLuaApi runs both parts on the given state.
 */
#include "kits/register.h"

#include <string>

#include "kits/push/push_kit.h"
#include "kits/store/store_types.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"

namespace kits {

namespace {

// The "or {}" keeps tables that already exist, so members put there earlier survive. The numbers
// are written out separately from the C++ ProductType and have to be kept equal to it by hand.
constexpr const char* kProductType = R"(
Kits = Kits or {}
Kits.Store = Kits.Store or {}
Kits.Store.ProductType = { Consumable = 0, NonConsumable = 1, Subscription = 2 }
)";

void RegisterStore(lua::LuaState& state) {
  using namespace kits::store;
  state.DoString(kProductType, "=Kits.Store");

  // A script may give the id alone or the id and the type. As text, a definition with the id
  // "gems" reads "ProductDefinition[gems]".
  lua::ClassBuilder<ProductDefinition>(state, "Kits.Store.ProductDefinition")
      .Constructor<std::string>()
      .Constructor<std::string, ProductType>()
      .Field("id", &ProductDefinition::id)
      .Field("type", &ProductDefinition::type)
      .ToString([](const ProductDefinition& d) { return "ProductDefinition[" + d.id + "]"; });

  // No constructor is registered here, unlike for ProductDefinition.
  lua::ClassBuilder<ProductMetadata>(state, "Kits.Store.ProductMetadata")
      .Field("localizedPriceString", &ProductMetadata::localizedPriceString)
      .Field("localizedTitle", &ProductMetadata::localizedTitle)
      .Field("localizedDescription", &ProductMetadata::localizedDescription)
      .Field("isoCurrencyCode", &ProductMetadata::isoCurrencyCode)
      .Field("localizedPrice", &ProductMetadata::localizedPrice);

  // The store's own objects: scripts read them, the store changes them.
  lua::ClassBuilder<Product>(state, "Kits.Store.Product")
      .Property("definition", [](Product& p) { return p.definition; })
      .Property("metadata", [](Product& p) { return p.metadata; })
      .Property("availableToPurchase", [](Product& p) { return p.availableToPurchase; })
      .Property("receipt", [](Product& p) { return p.receipt; })
      .Property("transactionID", [](Product& p) { return p.transactionID; })
      .Property("hasReceipt", [](Product& p) { return p.hasReceipt(); })
      .ToString([](const Product& p) { return "Product[" + p.definition.id + "]"; });
}

}  // namespace

// The messaging events' arguments, for scripts that call the push
// component's handlers themselves.
void RegisterPush(lua::LuaState& state) {
  using namespace kits::push;
  lua::ClassBuilder<TokenReceivedEventArgs>(state, "Kits.Push.TokenReceivedEventArgs")
      .Constructor<std::string>()
      .Field("Token", &TokenReceivedEventArgs::Token);
  lua::ClassBuilder<PushMessage>(state, "Kits.Push.PushMessage")
      .Constructor<>()
      .Method("AddData", [](PushMessage& m, const std::string& key, const std::string& value) {
        // The list is made by the first AddData, so a message to which nothing was added still has
        // no data dictionary, which differs from having an empty one.
        if (!m.Data) m.Data.emplace();
        // Appends without looking for the key: adding "a" twice leaves two entries, in the order
        // of the calls.
        m.Data->emplace_back(key, value);
      });
  // Built without arguments, its Message is null, which lets a script try a handler's null case.
  lua::ClassBuilder<MessageReceivedEventArgs>(state, "Kits.Push.MessageReceivedEventArgs")
      .Constructor<>()
      .Constructor<std::shared_ptr<PushMessage>>();
}

void RegisterLuaApi(lua::LuaState& state) {
  RegisterStore(state);
  RegisterPush(state);
}

}  // namespace kits
