/*
 * Holds the strings by which posters and observers of a notification agree on its name. They are
 * compile-time constants with no state and no set-up order. The values are not derived from the
 * identifiers by one rule, so refer to the constant instead of retyping its text.
 */
#pragma once
// The framework's catalogue of notification names for the NotificationCenter
// (utils/notification_center.h). Localised texts observe
// EVENT_LOCALIZE_CHANGE; the rest are kept for screens this game does not
// have, and nothing in the game posts any of them.

#include <string_view>

namespace ink {

struct GameEvent {
  static constexpr std::string_view EVENT_LOCALIZE_CHANGE = "OnLocalizeChange";
  // The word order differs between identifier and value here: UPDATE_OFFER stands for
  // "OnOfferUpdate", while CLOSE_OFFER below keeps its order as "OnCloseOffer".
  static constexpr std::string_view EVENT_UPDATE_OFFER = "OnOfferUpdate";
  static constexpr std::string_view EVENT_CLOSE_OFFER = "OnCloseOffer";
  static constexpr std::string_view EVENT_CLOSE_NOTICE = "OnCloseNotice";
  // No "On" prefix in this value, nor in those of the challenge tab and arena ticket below; code
  // that builds or filters names by that prefix would miss these three.
  static constexpr std::string_view EVENT_UPDATE_EVENT_TOKEN = "UpdateEventToken";
  static constexpr std::string_view EVENT_MAIL_CLOSE = "OnMailClose";
  static constexpr std::string_view EVENT_CHEST_CLOSE = "OnChestClose";
  static constexpr std::string_view EVENT_SHOP_CLOSE = "OnShopClose";
  static constexpr std::string_view EVENT_RELOAD_EQUIPMENT = "OnReloadEquipment";
  static constexpr std::string_view EVENT_RELOAD_MATERIAL = "OnReloadMaterial";
  // The value for EVENT_RELOAD_EQUIPMENT is a prefix of this one, so names must be compared whole:
  // a prefix test for "OnReloadEquipment" would match both.
  static constexpr std::string_view EVENT_RELOAD_EQUIPMENT_ID = "OnReloadEquipmentId";
  static constexpr std::string_view EVENT_POPUP_DETAIL_CLOSE = "OnPopupDetailClose";
  static constexpr std::string_view EVENT_RELOAD_HERO = "OnReloadHero";
  static constexpr std::string_view EVENT_GRIDVIEW_INIT = "OnGridViewInit";
  static constexpr std::string_view EVENT_UPDATE_CHALLENGE_TAB = "UpdateChallengeTab";
  static constexpr std::string_view EVENT_UPDATE_ARENA_TICKET = "UpdateArenaTicket";
  static constexpr std::string_view EVENT_ARENA_SHOP_CLOSE = "OnArenaShopClose";
  static constexpr std::string_view EVENT_UPDATE_RUBY_ADS_BTN = "OnRubyAdsUpdate";
  static constexpr std::string_view EVENT_BUY_MORE_GOLD = "OnBuyMoreGold";
  // The names keep their historical spelling; the values are correct.
  static constexpr std::string_view EVENT_TURORIAL_START = "OnTutorialStart";
  static constexpr std::string_view EVENT_TURORIAL_END = "OnTutorialEnd";
  static constexpr std::string_view EVENT_BUY_RUBY = "OnEventBuyRuby";
  static constexpr std::string_view EVENT_SHOP_BUY_ITEM = "OnShopBuyItem";
  static constexpr std::string_view EVENT_SHOP_UPDATE_ITEM = "OnShopUpdateItem";
  // From here on the identifiers drop the EVENT_ prefix, but the values share one namespace with
  // those above and must stay distinct from them.
  static constexpr std::string_view UPDATE_BP_TOKEN = "OnUpdateBPToken";
  static constexpr std::string_view SHOW_BP_REWARD = "OnShowBPReward";
  static constexpr std::string_view UPDATE_MONEY = "OnUpdateMoney";
  static constexpr std::string_view ITEM_REWARD_HIDE_INFO = "OnRewardHideInfo";
  static constexpr std::string_view BP_UPDATE_NOTI = "OnBPUpdateNoti";
};

}  // namespace ink
