#!/usr/bin/env python3
"""Development check of Korvane's text tables in this folder.

Usage: python3 check_texts.py [--partial]

Checks UI_Text.Entities.tsv, UI_Text.Entities_MailTexts.tsv,
UI_Filtering.tsv and the other text tables listed in README.md (option,
pilot, item, skill, achievement and daily-mission texts):
  * a header row "key" (or "index") followed by the 19 language columns;
  * every row has exactly 20 tab-separated columns;
  * no cell is empty or blank;
  * the interface-text keys appear once each, in value order 0..629, and
    every other table holds exactly its keys in the order of its key list
    (enumeration value order, or the order of the part and skill tables)
    (with --partial a leading run of the keys is accepted, for work in
    progress);
  * within a row, every language has the same set of format placeholders
    ({0}, {1:n0}, ...) and the same rich-text tags (<b>, <color=#FFD700>, ...);
  * no cell starts or ends with a stray quote, and the two-character "\\n"
    is the only way a line break is written;
  * formats that the game fills carry their placeholder: every option text
    but the two flag options has {0}, every daily-mission title has {0},
    the pilots' passive descriptions have {0} and their active-skill lines
    use only {0} and {1}.
Exit status 0 when everything passes, 1 otherwise.
"""
import json
import os
import re
import sys
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))

LANGUAGES = [
    "korean", "english", "japanese", "indonesia", "taiwan", "germany",
    "france", "spain", "thailand", "portugal", "china", "vietnam", "italy",
    "russia", "netherlands", "sweden", "poland", "norway", "turkey",
]

# UIText, values 0..630 (631 is reserved and has no row).
UI_TEXT_KEYS = [
    "ATK", "ATK_SPD", "CRI", "HP", "DEF_RANGED", "DEF_MELEE",
    "EVASION", "LVUP_RECOVERY", "RECOVERY", "MOVE_SPD", "PART_UP", "START",
    "VIEWREWARD", "BESTRECORD", "BTN_STAGE", "BTN_INVEN", "BTN_PILOT", "BTN_BUILDUP",
    "BTN_SHOP", "NONE_ITEM", "SELECT", "CHAPTER_1_NAME", "CHAPTER_2_NAME", "CHAPTER_3_NAME",
    "CHAPTER_4_NAME", "CHAPTER_5_NAME", "CHAPTER_6_NAME", "CHAPTER_7_NAME", "CHAPTER_1_DESC", "CHAPTER_2_DESC",
    "CHAPTER_3_DESC", "CHAPTER_4_DESC", "CHAPTER_5_DESC", "CHAPTER_6_DESC", "CHAPTER_7_DESC", "CHANGE",
    "PART", "MARTERIAL", "ETC", "ALL", "LEVEL", "RANK",
    "SUB", "RIGHT_ARM", "BODY", "LEG", "WEPON", "DETALEINFO",
    "COMMON_OPTION", "BASIC_OPTION", "SPECIAL_OPTION", "PARTUP_MATERIAL", "RELEASE", "EQ",
    "LVUP", "ELEMENT_FIRE", "ELEMENT_ICE", "ELEMENT_BOLT", "ELEMENT_TOXIC", "ABILTY",
    "ACTIVESKILL", "PASSIVE", "CHARGING", "NAME", "DEPARTMENT", "POSITION",
    "AGE", "HEIGHT", "HOBBY", "UPGRADEPOINT", "ABILTYUP", "CANCEL",
    "OK", "PILOT_ABILTYUP", "UPGRADE", "PILOTUPGRADE_DESC", "NONE_PILOT", "GET_PILOT_RANK",
    "PILOT_BUILD_1", "PILOT_BUILD_2", "PILOT_BUILD_3", "PILOT_BUILD_4", "PILOT_BUILD_5", "PILOT_BUILD_6",
    "PILOT_BUILD_7", "PILOT_BUILD_8", "PILOT_BUILD_9", "ITEM_BUILD_1", "ITEM_BUILD_2", "ITEM_BUILD_3",
    "ITEM_BUILD_4", "ITEM_BUILD_5", "ITEM_BUILD_6", "BUILDUP_POPUP_1", "BUILDUP_POPUP_2", "BUILDUP_POPUP_3",
    "BUILDUP_POPUP_4", "BUILDUP_POPUP_5", "ITEM_BUILD_7", "ITEM_BUILD_8", "ITEM_BUILD_9", "ITEM_BUILD_10",
    "ITEM_BUILD_11", "ITEM_BUILD_12", "ITEM_BUILD_13", "CHANGE_PILOT_1", "CHANGE_PILOT_2", "PILOT_BUILD_10",
    "PILOT_BUILD_11", "REVIVE", "BO_GOLD", "BO_DEF", "BO_ITEM", "BO_ATK_MON",
    "BO_DEF_MON", "BO_HEALTH_MON", "BATTLE_OPTION_1", "BATTLE_OPTION_2", "CANCEL_1", "TRY",
    "CASH_1", "CASH_2", "CASH_3", "BROKER_1", "BROKER_2", "RAY_1",
    "RAY_2", "RAY_3", "RAY_4", "RAY_5", "JACKIE_1", "JACKIE_2",
    "JACKIE_3", "JACKIE_4", "JACKIE_5", "JACKIE_6", "HANA_1", "HANA_2",
    "HANA_3", "HANA_4", "SLECTSKILL_1", "SLECTSKILL_2", "NEXTTIME", "SHOWJACKEY",
    "REFRESH", "DONTPILOTSKILL", "COUNT_GACHA", "COUNT_GOLD", "COUNT_GEM", "PLAINAREA",
    "DESERTAREA", "JUNGLEAREA", "RUINS", "SMALLTOWN", "BIGCITY", "MARSBASE",
    "ELEMENT_NONE", "PILOT_BUILD_12", "CURRENT_STAGE", "PARTSET_EFFECT1", "PARTSET_EFFECT2", "PARTSET_EFFECT3",
    "CRI_DMG", "GB_HIGHSCORE", "GB_NEXTTIME", "STAGENUM", "CHANGED", "PARTSETEFFECT",
    "ITEMDECOMPOSITION", "DECOMPOSITION", "DECOMPOSITION_DESC", "DECOMPOSITION_REWARD", "GET_REWARD", "OVER_LEVEL",
    "OVER_USER_LEVEL", "NONE", "PART_PILOT", "RUBY_GOLD", "SHOP_1", "SHOP_2",
    "SHOP_GOLD", "SHOP_RUBY", "SHOP_GETPILOT", "SHOP_BATTERY", "SHOP_GACHA_1", "SHOP_GACHA_10",
    "SHOP_GACHA_PILOT_1", "SHOP_GACHA_PILOT_2", "SHOP_GACHA_PILOT_1_DESC", "SHOP_GACHA_PILOT_2_DESC", "SHOP_PILOTGACHA", "SHOP_PARTGACHA",
    "SHOP_PARTGACHA_1", "SHOP_PARTGACHA_2", "SHOP_PARTGACHA_1_DESC", "SHOP_PARTGACHA_2_DESC", "SHOP_GOLD_BUY", "SHOP_RUBY_BUY",
    "SHOP_SET_BUY", "SHOP_SET_BUY_DESC", "TIME_REWARD", "TIME_REWARD_DESC", "TIME_REWARD_READY", "TIME_REWARD_ING",
    "TIME_REWARD_REWARD", "TIME_REWARD_ING_2", "TIME_REWARD_END", "TIME_REWARD_LOCK", "REWARD_DESC", "REWARD_PILOT_DESC",
    "REWARD_ADDCORE", "REWARD_ADDGOLD", "REWARD_ADDMEMORY", "REWARD_ADDSTAMP", "REWARD_ADDTIMER", "REWARD_ADDEXP",
    "REWARD_RANK", "GLOBALBATTLE", "GB_SEASON", "GB_BESTSCORE", "GB_BESTSCORE_1", "IDCARD_UPGRADE",
    "REMUSE_EMPLOYMENT", "GB_RANKING", "GB_BEFORE_SEASON", "GB_BRONE_TIER", "GB_SLVER_TIER", "GB_GOLD_TIER",
    "GB_PLE_TIER", "GB_DIA_TIER", "GB_LOBBYSTAGE", "GB_LOBBYSTAGE_2", "GB_START", "GB_EXIT",
    "GB_STAGECLEAR", "GB_RESTSTAGE", "GB_NEXTSTAGE", "GB_SETCHANGED", "GB_RESULTPANEL", "GB_RESULTPANEL_2",
    "GB_RESULTPANEL_3", "GB_SELECTSKILL", "GB_SELECTSKILL_2", "GB_RESULTPANEL_4", "GB_LIKE", "GB_RANKING_2",
    "GB_RANKING_3", "GB_REWARD", "GB_REWARD_2", "GB_REWARD_3", "GB_REWARD_4", "GB_REWARD_5",
    "GB_REWARD_DIA", "GB_REWARD_PLE", "GB_REWARD_GLOD", "GB_REWARD_SLV", "GB_REWARD_BRON", "GB_WORLD_CAMPION",
    "GB_PILOT_SKIN", "GB_ROBOPART_SKIN", "GB_PET_SKIN", "GB_SKIN_1", "GB_SKIN_2", "OP_TITLE",
    "OP_1", "OP_2", "OP_3", "OP_4", "OP_5", "OP_6",
    "OP_7", "OP_8", "OP_9", "OP_10", "USER_LEVEL_UP", "USER_C_CLASS",
    "USER_B_CLASS", "USER_A_CLASS", "USER_S_CLASS", "USER_SS_CLASS", "USER_PAPER_COUNT", "BROKER_DISCOUNT",
    "CLOSE_ANY", "ATK_DESC", "ATK_SPD_DESC", "CRI_DESC", "HP_DESC", "DEF_RANGED_DESC",
    "DEF_MELEE_DESC", "EVASION_DESC", "LVUP_RECOVERY_DESC", "RECOVERY_DESC", "MOVE_SPD_DESC", "PART_UP_DESC",
    "DISABLE_CHAPTER", "MAX_RANK", "ELEMENT_TITLE", "ELEMENT_1", "ELEMENT_2", "ELEMENT_3",
    "ELEMENT_4", "ELEMENT_5", "MAX_STAMP", "ONECLICK", "NEEDGOLD", "GET_IDCARD",
    "JACKEY_1", "JACKEY_2", "JACKEY_3", "JACKEY_4", "DISPATCH_1", "CHAPTER",
    "POINT", "PAUSE_WINDOW", "GETSKILL", "SOUND", "GOLOBBY", "GOBACK",
    "GETBATTERY", "REWARDITEM", "LOSTREWARD", "DISPATCH_2", "DISPATCH_3", "BUYOK",
    "BATTLEROULETTE_1", "BATTLEROULETTE_2", "BUYOK_2", "CLEAROK", "CLEARCHAPTER", "NONE_CORE",
    "NONE_GOLD", "CHAPTER_CLEAR_CONDITION", "READYING", "PAPERREWARD", "EXP", "NEXTLEVEL",
    "TESTREWARD", "STAGE", "GROWTH", "BATTLE", "TUTORIAL_1", "TUTORIAL_2",
    "TUTORIAL_3", "TUTORIAL_4", "TUTORIAL_5", "TUTORIAL_6", "TUTORIAL_7", "TUTORIAL_8",
    "TUTORIAL_9", "TUTORIAL_10", "TUTORIAL_11", "TUTORIAL_12", "TUTORIAL_13", "TUTORIAL_14",
    "TUTORIAL_15", "TUTORIAL_16", "TUTORIAL_17", "TUTORIAL_18", "TUTORIAL_19", "TUTORIAL_20",
    "TUTORIAL_21", "PILOT_UPGRADE_1", "PILOT_UPGRADE_2", "PILOT_UPGRADE_3", "PILOT_UPGRADE_4", "PILOT_UPGRADE_5",
    "PILOT_UPGRADE_6", "PILOT_UPGRADE_7", "PILOT_UPGRADE_8", "PILOT_UPGRADE_9", "PILOT_UPGRADE_10", "SETTING",
    "MAIL", "DAILYREWARD", "ACHIVEVMENT", "DISPACTH", "BESTSTAGE", "NORMAL_MODE",
    "HARD_MODE", "GET_RANK_IDCARD", "PROMOTION", "GETPILOT", "GETPILOT_2", "SHOP_PACKAGE_1",
    "SHOP_PACKAGE_2", "SHOP_PACKAGE_3", "SHOP_PACKAGE_4", "SHOP_PACKAGE_5", "SHOP_PACKAGE_6", "SHOP_PACKAGE_7",
    "SHOP_PACKAGE_8", "SHOP_PACKAGE_9", "SHOP_PACKAGE_10", "SHOP_PACKAGE_11", "SHOP_PACKAGE_12", "SHOP_PACKAGE_13",
    "SHOP_PACKAGE_14", "SHOP_PACKAGE_15", "SHOP_PACKAGE_16", "SHOP_PACKAGE_17", "SHOP_PACKAGE_18", "SHOP_PACKAGE_19",
    "SHOP_PACKAGE_20", "SHOP_PACKAGE_21", "SHOP_PACKAGE_22", "SHOP_PACKAGE_23", "SHOP_PACKAGE_24", "SHOP_PACKAGE_25",
    "NORMAL_PILOT_GACHAKEY", "HIGH_PILOT_GACHAKEY", "NORMAL_ROBO_GACHAKEY", "HIGH_ROBO_GACHAKEY", "NONESKILL", "REVIVE_2",
    "TUTORIAL_22", "TUTORIAL_23", "TUTORIAL_24", "TUTORIAL_25", "TUTORIAL_26", "TUTORIAL_27",
    "TUTORIAL_28", "TUTORIAL_29", "GACHA_1", "GACHA_2", "GACHA_3", "GACHA_4",
    "GACHA_5", "GACHA_6", "GACHA_7", "GACHA_8", "GACHA_9", "GACHA_10",
    "READY_STORE1", "READY_STORE2", "NEED_STORE1", "NEED_STORE2", "NEED_STORE3", "DAY",
    "ALLREADY_BUYED1", "ALLREADY_BUYED2", "PARTLVUP_CHECK1", "PARTLVUP_CHECK2", "PARTLVUP_CHECK3", "PARTLVUP_CHECK4",
    "FAILED_BUYED1", "FAILED_BUYED2", "DANGER_1", "DANGER_2", "DANGER_3", "QUIT_1",
    "QUIT_2", "QUIT_3", "GET_IDCARD_2", "BLOCK_MODE", "ERROR1", "ERROR2",
    "SHOP_STAMP", "SHOP_MEMOREYPACK", "NONE_MAIL", "FORQELT", "RANKING_CONTENT1", "RANKING_CONTENT2",
    "RANKING_CONTENT3", "SETTING_ALRAM", "ACCOUNT", "INFORMATION", "QUIT_OP_1", "QUIT_OP_2",
    "OP_TOS_1", "OP_TOS_2", "DAILYREWARD_1", "DAILYREWARD_2", "DAILYREWARD_3", "DAILYREWARD_4",
    "COMPLEMENT", "NONE_COMPLEMENT", "ONEMORECLICK", "NOTHANKS", "ONEMORE", "PART_SOUL",
    "PART_MACADER", "SC_ATK", "SC_DEF", "SC_SPEED", "SC_STARTWEAPON", "SC_TITLE",
    "NICK_1", "NICK_2", "NICK_3", "NICK_4", "BASIC_ALRAM_1", "BASIC_ALRAM_2",
    "MAX_DECOMPOSITION", "ALL_DECOMPOSITION", "MAIL_DETAIL", "DAILY_OK", "MORE_HANGER", "PILOT_GACHA_PUSH",
    "PILOT_GACHA_RESULT", "QUIT_GAME_AND_1", "QUIT_GAME_AND_2", "UPDATE_1", "UPDATE_2", "UPDATE_3",
    "HARD_CHAPTER_CLEAR_CONDITION", "QUIT_GAME_AND_3", "APPNAME", "PILOTGETCONDITION", "DASH_SENSOR", "DASH_SENSOR_HIGH",
    "DASH_SENSOR_LOW", "GB_UNRANK_TIER", "UISHOP_ONEBUY", "UISHOP_MK2_1", "UISHOP_MK2_2", "UISHOP_MK2_3",
    "UISHOP_MK2_4", "UISHOP_MK2_5", "UISHOP_MK2_6", "UISHOP_MK2_7", "UISHOP_MK2_8", "UISHOP_MK2_9",
    "UISHOP_MK2_10", "UISHOP_MK2_11", "UISHOP_MK2_12", "UISHOP_MK2_13", "UISHOP_MK2_14", "UISHOP_MK2_15",
    "UISHOP_MK2_16", "UISHOP_PILOT_1", "UISHOP_PILOT_2", "UISHOP_PILOT_3", "UISHOP_PILOT_4", "UISHOP_PILOT_5",
    "UISHOP_PILOT_6", "UISHOP_PILOT_7", "UISHOP_PILOT_8", "UISHOP_CARDKEY_1", "UISHOP_CARDKEY_2", "UISHOP_POPUP_1",
    "UISHOP_POPUP_2", "UISHOP_POPUP_3", "UISHOP_POPUP_4", "UISHOP_POPUP_SIGN_1", "UISHOP_POPUP_SIGN_2", "UISHOP_POPUP_SIGN_3",
    "UISHOP_ONLYONE", "ITEM_BUILDUP_DESC_1", "ITEM_BUILDUP_DESC_2", "PARTSET_E1_1", "PARTSET_E1_2", "PARTSET_G1_1",
    "PARTSET_G1_2", "PARTSET_MAG_1", "PARTSET_MAG_2", "PARTSET_RI_1", "PARTSET_RI_2", "PARTSET_MA_1",
    "PARTSET_MA_2", "PARTSET_PI_1", "PARTSET_PI_2", "PILOT_RANK", "NONE_RECORE", "GLOBALBATTLE_HERO",
    "GLOBALBATTLE_SHOP", "GLOBALBATTLE_SHOP_SELECT", "GLOBALBATTLE_SHOP_DETAIL_SELECT", "GLOBALBATTLE_SHOP_PURCHASE_OK", "GLOBALBATTLE_SHOP_ROBOPART", "GLOBALBATTLE_SHOP_WEAPON",
    "GLOBALBATTLE_SHOP_PETBOT", "GLOBALBATTLE_SHOP_MEMORY", "GLOBALBATTLE_SHOP_STAMP", "GLOBALBATTLE_SHOP_PILOT", "GLOBALBATTLE_SHOP_TICKET", "NONE_CURRENY",
    "TIER_UP", "TIER_DOWN", "NORMAL_RANK", "HIGH_RANK", "RARE_RANK", "EPIC_RANK",
    "LEGEND_RANK", "GB_TICKET", "GB_PACKAGE_1", "GB_PACKAGE_2", "GB_PACKAGE_3", "GB_PACKAGE_4",
    "GB_PACKAGE_5", "GB_PACKAGE_6", "GB_PACKAGE_7", "REFRESH_BUTTON", "GB_USERLEVEL_LOCK", "GB_FREESEASON",
    "GB_LOST", "GB_SKILL_RESET_1", "GB_SKILL_RESET_2", "DAILY_MISSION", "DAILY_SHOP", "DAILY_MISSION_INFO_1",
    "DAILY_MISSION_INFO_2", "DAILY_MISSION_INFO_3", "VIP_REWARD", "NORMAL_REWARD", "AD_SHOP", "DAILY_SHOP_1",
    "DAILY_SHOP_2", "PRESEASON_1", "PRESEASON_2", "SPENDCORE", "CHECKBUY_1", "CHECKBUY_2",
    "BATTLEPASS_1", "BATTLEPASS_2", "REFRESH_DATA", "NICK_5", "DOWN_1", "DOWN_2",
    "SHOP_LOADING", "FREE_GACHA", "ELEMENT_FIRELIGHTING", "LOGOUT_1", "LOGOUT_2", "LOGIN_1",
    "CHANGE_ACCOUNT_1", "APPTRACKING_1", "DEL_ACCOUNT_1", "DEL_ACCOUNT_2", "DEL_ACCOUNT_3", "DEL_ACCOUNT_4", "REWARD_RETRY",
]

UI_TEXT_MAIL_KEYS = [
    "GB_RK_1_TITLE", "GB_RK_1_CONTENT", "GB_RK_2_TITLE", "GB_RK_2_CONTENT",
    "GB_RK_3_TITLE", "GB_RK_3_CONTENT", "GB_TIER_0_CONTENT",
    "GB_TIER_1_CONTENT", "GB_TIER_2_CONTENT", "GB_TIER_3_CONTENT",
    "GB_TIER_4_CONTENT", "GB_TIER_TITLE",
]

PILOT_TEXT_KEYS = [
    "PilotName", "PilotDesc", "PilotPassiveName", "PilotPassiveDesc", "PilotPassiveNameLv55",
    "PilotPassiveDescLv55", "PilotActiveName", "PilotActiveDesc", "PilotActiveStatDesc", "PilotTeam",
    "PilotPosition", "PilotAge", "PilotHeight", "PilotHoby",
]
PILOT_LISTS = ["Juin", "Katie", "Lean", "Braken", "Nana", "Rabbit"]

# ItemOptionKey stat options (101-124) and special options (301-333), in value order.
OPTION_KEYS = [
    "damage", "fly_enemy_damage", "ground_enemy_damage", "range_damage", "skill_after_damage",
    "continuity_kill_attack", "attack_speed", "stage_start_attack_speed",
    "continuity_kill_attack_speed", "critical", "enemy_low_hp_cirtical", "battle_level_critial",
    "health", "healingheart", "kill_montser_recovery", "def_melee", "def_ranged", "move_speed",
    "none_damage_move_speed", "evasion", "boss_kill_evasion", "pet_damage", "pet_attack_speed",
    "pet_critical", "gain_steampack_attack_speed", "gain_drain_health", "gain_shield_attack",
    "gain_floorfree_attack", "gain_wallfree_def_ranged", "gain_machinegun_def_melee",
    "gain_laser_def_ranged", "gain_awake_attack", "gain_berserker_evasion",
    "gain_concentration_attack", "gain_mindctrl_attack", "gain_clone_health",
    "battle_levelup_attack", "battle_levelup_def_melee", "battle_levelup_def_ranged",
    "battle_levelup_recovery", "fire_damage", "toxic_damage", "thunder_damage", "ice_damage",
    "death_less_hp_low", "death_less_hp_high", "death_percent_mon", "death_percent_boss",
    "barrier_none_hit", "collider_free", "trap_free", "clear_more_coin", "start_powerover_second",
    "revival_chance", "skiil_more_exp", "start_cwal", "identity_hit_more_damage",
]

# UIRoboPartDescKey, values 0 to 13.
PART_DESC_KEYS = [
    "None", "Part_Arm", "Part_Body", "Part_Leg", "Cha_AL_AssaultRifle01", "Cha_AL_LaserGun01",
    "Cha_AL_Mark01", "Cha_AL_PulseGun01", "Cha_AL_RaillGun01", "Cha_AL_RPG01", "Pet_Cavion01",
    "Pet_Malime01", "Pet_TwinBomb01", "Cha_AL_Shotgun01",
]

# UIUseItemKey, values 0 to 29.
USE_ITEM_KEYS = [
    "None", "Stamp_Name", "Stamp_Desc", "Resume_Name", "Resume_Desc", "IDCard", "IDCard_Desc",
    "MemoryDesc", "Memory_Weapon", "Memory_Arm", "Memory_Body", "Memory_Leg", "Memory_Pet", "Core",
    "Core_Desc", "Gold", "Gold_Desc", "UserLevelExp", "GlobalTicket", "Memory_Pack",
    "Normal_Part_Key", "Normal_Part_Key_Desc", "Rare_Part_Key", "Rare_Part_Key_Desc",
    "Normal_Pilot_Key", "Normal_Pilot_Key_Desc", "Rare_Pilot_Key", "Rare_Pilot_Key_Desc",
    "RankingCoin_Key", "RankingCoin_Key_Desc",
]

# AchievementsType, values 0-95 and 300-379, in value order.
ACHIEVEMENT_KEYS = [
    "START_GAME", "PART_LEVELUP_1", "PART_LEVELUP_5", "PART_LEVELUP_10", "PART_LEVELUP_15",
    "PART_LEVELUP_20", "PART_LEVELUP_25", "PART_LEVELUP_30", "PART_LEVELUP_35", "PART_LEVELUP_40",
    "PART_LEVELUP_45", "PART_LEVELUP_50", "PART_LEVELUP_55", "GET_PILOT_JUIN", "GET_PILOT_KATIE",
    "GET_PILOT_BRAKEN", "GET_PILOT_LEAN", "GET_PILOT_RABBIT", "GET_PILOT_NANA",
    "PILOT_JUIN_LEVELUP_5", "PILOT_JUIN_LEVELUP_10", "PILOT_JUIN_LEVELUP_15",
    "PILOT_JUIN_LEVELUP_20", "PILOT_JUIN_LEVELUP_25", "PILOT_JUIN_LEVELUP_30",
    "PILOT_JUIN_LEVELUP_35", "PILOT_JUIN_LEVELUP_40", "PILOT_JUIN_LEVELUP_45",
    "PILOT_JUIN_LEVELUP_50", "PILOT_JUIN_LEVELUP_55", "PILOT_KATIE_LEVELUP_5",
    "PILOT_KATIE_LEVELUP_10", "PILOT_KATIE_LEVELUP_15", "PILOT_KATIE_LEVELUP_20",
    "PILOT_KATIE_LEVELUP_25", "PILOT_KATIE_LEVELUP_30", "PILOT_KATIE_LEVELUP_35",
    "PILOT_KATIE_LEVELUP_40", "PILOT_KATIE_LEVELUP_45", "PILOT_KATIE_LEVELUP_50",
    "PILOT_KATIE_LEVELUP_55", "PILOT_BRAKEN_LEVELUP_5", "PILOT_BRAKEN_LEVELUP_10",
    "PILOT_BRAKEN_LEVELUP_15", "PILOT_BRAKEN_LEVELUP_20", "PILOT_BRAKEN_LEVELUP_25",
    "PILOT_BRAKEN_LEVELUP_30", "PILOT_BRAKEN_LEVELUP_35", "PILOT_BRAKEN_LEVELUP_40",
    "PILOT_BRAKEN_LEVELUP_45", "PILOT_BRAKEN_LEVELUP_50", "PILOT_BRAKEN_LEVELUP_55",
    "PILOT_LEAN_LEVELUP_5", "PILOT_LEAN_LEVELUP_10", "PILOT_LEAN_LEVELUP_15",
    "PILOT_LEAN_LEVELUP_20", "PILOT_LEAN_LEVELUP_25", "PILOT_LEAN_LEVELUP_30",
    "PILOT_LEAN_LEVELUP_35", "PILOT_LEAN_LEVELUP_40", "PILOT_LEAN_LEVELUP_45",
    "PILOT_LEAN_LEVELUP_50", "PILOT_LEAN_LEVELUP_55", "PILOT_RABBIT_LEVELUP_5",
    "PILOT_RABBIT_LEVELUP_10", "PILOT_RABBIT_LEVELUP_15", "PILOT_RABBIT_LEVELUP_20",
    "PILOT_RABBIT_LEVELUP_25", "PILOT_RABBIT_LEVELUP_30", "PILOT_RABBIT_LEVELUP_35",
    "PILOT_RABBIT_LEVELUP_40", "PILOT_RABBIT_LEVELUP_45", "PILOT_RABBIT_LEVELUP_50",
    "PILOT_RABBIT_LEVELUP_55", "PILOT_NANA_LEVELUP_5", "PILOT_NANA_LEVELUP_10",
    "PILOT_NANA_LEVELUP_15", "PILOT_NANA_LEVELUP_20", "PILOT_NANA_LEVELUP_25",
    "PILOT_NANA_LEVELUP_30", "PILOT_NANA_LEVELUP_35", "PILOT_NANA_LEVELUP_40",
    "PILOT_NANA_LEVELUP_45", "PILOT_NANA_LEVELUP_50", "PILOT_NANA_LEVELUP_55", "FIRST_DISPATCH",
    "DISPATCH_5", "DISPATCH_10", "DISPATCH_15", "DISPATCH_20", "DISPATCH_25", "DISPATCH_30",
    "DISPATCH_35", "DISPATCH_40", "DISPATCH_45", "DISPATCH_50", "STAGE_1_10_CLEAR",
    "STAGE_1_20_CLEAR", "STAGE_1_30_CLEAR", "STAGE_1_40_CLEAR", "STAGE_2_10_CLEAR",
    "STAGE_2_20_CLEAR", "STAGE_2_30_CLEAR", "STAGE_2_40_CLEAR", "STAGE_3_10_CLEAR",
    "STAGE_3_20_CLEAR", "STAGE_3_30_CLEAR", "STAGE_3_40_CLEAR", "STAGE_4_10_CLEAR",
    "STAGE_4_20_CLEAR", "STAGE_4_30_CLEAR", "STAGE_4_40_CLEAR", "STAGE_5_10_CLEAR",
    "STAGE_5_20_CLEAR", "STAGE_5_30_CLEAR", "STAGE_5_40_CLEAR", "STAGE_6_10_CLEAR",
    "STAGE_6_20_CLEAR", "STAGE_6_30_CLEAR", "STAGE_6_40_CLEAR", "STAGE_7_10_CLEAR",
    "STAGE_7_20_CLEAR", "STAGE_7_30_CLEAR", "STAGE_7_40_CLEAR", "CHAPTER_1_CLEAR",
    "CHAPTER_2_CLEAR", "CHAPTER_3_CLEAR", "CHAPTER_4_CLEAR", "CHAPTER_5_CLEAR", "CHAPTER_6_CLEAR",
    "CHAPTER_7_CLEAR", "HARD_STAGE_1_10_CLEAR", "HARD_STAGE_1_20_CLEAR", "HARD_STAGE_1_30_CLEAR",
    "HARD_STAGE_1_40_CLEAR", "HARD_STAGE_2_10_CLEAR", "HARD_STAGE_2_20_CLEAR",
    "HARD_STAGE_2_30_CLEAR", "HARD_STAGE_2_40_CLEAR", "HARD_STAGE_3_10_CLEAR",
    "HARD_STAGE_3_20_CLEAR", "HARD_STAGE_3_30_CLEAR", "HARD_STAGE_3_40_CLEAR",
    "HARD_STAGE_4_10_CLEAR", "HARD_STAGE_4_20_CLEAR", "HARD_STAGE_4_30_CLEAR",
    "HARD_STAGE_4_40_CLEAR", "HARD_STAGE_5_10_CLEAR", "HARD_STAGE_5_20_CLEAR",
    "HARD_STAGE_5_30_CLEAR", "HARD_STAGE_5_40_CLEAR", "HARD_STAGE_6_10_CLEAR",
    "HARD_STAGE_6_20_CLEAR", "HARD_STAGE_6_30_CLEAR", "HARD_STAGE_6_40_CLEAR",
    "HARD_STAGE_7_10_CLEAR", "HARD_STAGE_7_20_CLEAR", "HARD_STAGE_7_30_CLEAR",
    "HARD_STAGE_7_40_CLEAR", "HARD_CHAPTER_1_CLEAR", "HARD_CHAPTER_2_CLEAR", "HARD_CHAPTER_3_CLEAR",
    "HARD_CHAPTER_4_CLEAR", "HARD_CHAPTER_5_CLEAR", "HARD_CHAPTER_6_CLEAR", "HARD_CHAPTER_7_CLEAR",
    "GLOBAL_STAGE_1_CLEAR", "GLOBAL_STAGE_2_CLEAR", "GLOBAL_STAGE_3_CLEAR", "GLOBAL_STAGE_4_CLEAR",
    "GLOBAL_STAGE_5_CLEAR", "GLOBAL_STAGE_6_CLEAR", "GLOBAL_STAGE_7_CLEAR", "GLOBAL_STAGE_8_CLEAR",
    "GLOBAL_STAGE_9_CLEAR", "GLOBAL_STAGE_10_CLEAR",
]

# DailyMissionType, values 0 to 20.
DAILY_MISSION_KEYS = [
    "SpendBattery", "ChapterClear_1", "ChapterClear_2", "ChapterClear_3", "ChapterClear_4",
    "ChapterClear_5", "HardChapterClear_1", "HardChapterClear_2", "HardChapterClear_3",
    "HardChapterClear_4", "HardChapterClear_5", "KillBoss", "KillMonster", "ViewRewardAds",
    "PilotGacha", "PartUpgrade", "PartGacha", "Dispatch", "GlobalBattle", "Purchase", "PartBuildUp",
]

# Part definition names (itemName) in definition order; the part table in
# ../bundles/local/Datas/Local/RoboPartInfos.json, when present, takes precedence.
PART_NAME_KEYS = [
    "Cha_AL_Mark01", "Cha_AL_RPG01", "Cha_AL_LaserGun01", "Cha_AL_AssaultRifle01",
    "Cha_AL_PulseGun01", "Cha_AL_RaillGun01", "Cha_AL_Shotgun01", "Arm_Soul", "Body_Soul",
    "Leg_Soul", "Arm_Soul_MK2", "Body_Soul_MK2", "Leg_Soul_MK2", "Arm_Soul_MK3", "Body_Soul_MK3",
    "Leg_Soul_MK3", "Arm_Siegfried", "Body_Siegfried", "Leg_Siegfried", "Arm_Siegfried_MK2",
    "Body_Siegfried_MK2", "Leg_Siegfried_MK2", "Arm_Siegfried_MK3", "Body_Siegfried_MK3",
    "Leg_Siegfried_MK3", "Arm_MacArthur", "Body_MacArthur", "Leg_MacArthur", "Arm_MacArthur_MK2",
    "Body_MacArthur_MK2", "Leg_MacArthur_MK2", "Arm_MacArthur_MK3", "Body_MacArthur_MK3",
    "Leg_MacArthur_MK3", "Arm_Lionhart", "Body_Lionhart", "Leg_Lionhart", "Arm_Lionhart_MK2",
    "Body_Lionhart_MK2", "Leg_Lionhart_MK2", "Arm_Lionhart_MK3", "Body_Lionhart_MK3",
    "Leg_Lionhart_MK3", "Arm_Maricon", "Body_Maricon", "Leg_Maricon", "Arm_Maricon_MK2",
    "Body_Maricon_MK2", "Leg_Maricon_MK2", "Arm_Maricon_MK3", "Body_Maricon_MK3", "Leg_Maricon_MK3",
    "Arm_Poirog", "Body_Poirog", "Leg_Poirog", "Arm_Poirog_MK2", "Body_Poirog_MK2",
    "Leg_Poirog_MK2", "Arm_Poirog_MK3", "Body_Poirog_MK3", "Leg_Poirog_MK3", "Pet_Cavion01",
    "Pet_Malime01", "Pet_TwinBomb01",
]

# Skill class names (skillName) in table order; the skill table in
# ../bundles/local/Datas/Local/SkillInfos.json, when present, takes precedence.
SKILL_KEYS = [
    "Skill_AttackBooster", "Skill_AttackBooster_S", "Skill_AttackCycleUp", "Skill_AttackCycleUp_S",
    "Skill_CriticalMaster", "Skill_CriticalMaster_S", "Skill_EvasionMaster", "Skill_HeadShot",
    "Skill_HpBooster", "Skill_MultiShot", "Skill_HealingBooster", "Skill_HealingFever",
    "Skill_HealingPack", "Skill_Concentration", "Skill_Berserker", "Skill_SteamPack",
    "Skill_BoltColony", "Skill_FireColony", "Skill_IceColony", "Skill_ToxicColony",
    "Skill_BoltPanel", "Skill_FirePanel", "Skill_IcePanel", "Skill_ToxicPanel", "Skill_BoltSword",
    "Skill_FireSword", "Skill_IceSword", "Skill_ToxicSword", "Skill_Alchemist", "Skill_Awakening",
    "Skill_Barrier", "Skill_ExtraLife", "Skill_FrontGrenade", "Skill_MindCtrl", "Skill_ShadowClone",
    "Skill_Shield", "Skill_WallWalker", "Skill_WaterWalker", "Skill_BoltShot", "Skill_FireShot",
    "Skill_IceShot", "Skill_ToxicShot", "Skill_Bounding", "Skill_BoundingWall",
    "Skill_DiagonalBullet", "Skill_ForwardBullet", "Skill_RearBullet", "Skill_SideBullet",
    "Skill_PiercingShot", "Skill_SupportAttack", "Skill_DeadMavel", "Skill_DeadMine", "Skill_EMP",
    "Skill_LaserPet", "Skill_MachineGunPet", "Skill_Vampire",
]

# Options whose value means nothing to the player: their texts carry no {0}.
FLAG_OPTIONS = {"collider_free", "trap_free"}

LOCAL_DATA = os.path.join(HERE, "..", "bundles", "local", "Datas", "Local")


def table_names(file_name, list_field, name_field, fallback):
    """Names from a table asset of the bundle "local", in table order, or the fallback list."""
    path = os.path.join(LOCAL_DATA, file_name)
    if not os.path.exists(path):
        return fallback
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)["fields"][list_field]
    return [r[name_field] for r in rows]


PLACEHOLDER = re.compile(r"\{\d+(?::[^{}]*)?\}")
TAG = re.compile(r"</?[a-zA-Z]+(?:=[^<>]*)?>")


def read_rows(name, errors):
    path = os.path.join(HERE, name)
    if not os.path.exists(path):
        errors.append(f"{name}: missing")
        return None, []
    with open(path, encoding="utf-8", newline="") as f:
        data = f.read()
    if data.startswith("\ufeff"):
        errors.append(f"{name}: has a byte-order mark")
        data = data[1:]
    if "\r" in data:
        errors.append(f"{name}: contains carriage returns")
    lines = data.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        errors.append(f"{name}: empty")
        return None, []
    header = lines[0].split("\t")
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != 1 + len(LANGUAGES):
            errors.append(f"{name}:{n}: {len(cells)} columns, expected {1 + len(LANGUAGES)}")
            continue
        rows.append((n, cells))
    return header, rows


def check_cells(name, rows, errors, check_format=True):
    for n, cells in rows:
        key = cells[0]
        for lang, text in zip(LANGUAGES, cells[1:]):
            if not text.strip():
                errors.append(f"{name}:{n} {key}: empty cell for {lang}")
            if text.startswith('"') and text.endswith('"') and len(text) > 1:
                errors.append(f"{name}:{n} {key}: {lang} is wrapped in quotes")
        if not check_format:
            continue
        ref_ph = Counter(PLACEHOLDER.findall(cells[2]))
        ref_tag = Counter(TAG.findall(cells[2]))
        for lang, text in zip(LANGUAGES, cells[1:]):
            ph = Counter(PLACEHOLDER.findall(text))
            if set(ph) != set(ref_ph):
                errors.append(f"{name}:{n} {key}: placeholders of {lang} {sorted(ph)} differ from english {sorted(ref_ph)}")
            tag = Counter(TAG.findall(text))
            if tag != ref_tag:
                errors.append(f"{name}:{n} {key}: tags of {lang} {dict(tag)} differ from english {dict(ref_tag)}")
            stray = PLACEHOLDER.sub("", text)
            if re.search(r"\{\d", stray):
                errors.append(f"{name}:{n} {key}: malformed placeholder in {lang}")


def check_keyed(name, expected, errors, partial):
    header, rows = read_rows(name, errors)
    if header is None:
        return 0
    if header != ["key"] + LANGUAGES:
        errors.append(f"{name}: header is {header!r}")
    keys = [cells[0] for _, cells in rows]
    if partial:
        if keys != expected[:len(keys)]:
            for i, k in enumerate(keys):
                if i >= len(expected) or k != expected[i]:
                    errors.append(f"{name}: row {i} is {k}, expected {expected[i] if i < len(expected) else '(end)'}")
                    break
    elif keys != expected:
        dup = [k for k, c in Counter(keys).items() if c > 1]
        missing = [k for k in expected if k not in keys]
        extra = [k for k in keys if k not in expected]
        if dup:
            errors.append(f"{name}: duplicate keys {dup}")
        if missing:
            errors.append(f"{name}: missing keys {missing}")
        if extra:
            errors.append(f"{name}: unknown keys {extra}")
        if not (dup or missing or extra):
            for i, (a, b) in enumerate(zip(keys, expected)):
                if a != b:
                    errors.append(f"{name}: row {i} is {a}, expected {b} (order)")
                    break
    check_cells(name, rows, errors)
    return len(rows)


def check_required(name, errors, need, allowed=None, skip=()):
    """Every text of the rows of `name` (except keys in `skip`) holds `need`
    and no placeholder outside `allowed`."""
    path = os.path.join(HERE, name)
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")[1:]
    for n, line in enumerate(lines, start=2):
        cells = line.split("\t")
        if len(cells) != 1 + len(LANGUAGES) or cells[0] in skip:
            continue
        for lang, text in zip(LANGUAGES, cells[1:]):
            found = set(PLACEHOLDER.findall(text))
            if need and need not in found:
                errors.append(f"{name}:{n} {cells[0]}: {lang} lacks {need}")
            if allowed is not None and not found <= allowed:
                errors.append(f"{name}:{n} {cells[0]}: {lang} has placeholders {sorted(found - allowed)} the game never fills")


def check_filtering(errors):
    name = "UI_Filtering.tsv"
    header, rows = read_rows(name, errors)
    if header is None:
        return 0
    if header != ["index"] + LANGUAGES:
        errors.append(f"{name}: header is {header!r}")
    for i, (n, cells) in enumerate(rows):
        if cells[0] != str(i):
            errors.append(f"{name}:{n}: index {cells[0]!r}, expected {i}")
        for lang, text in zip(LANGUAGES, cells[1:]):
            if text != text.strip() or " " in text:
                errors.append(f"{name}:{n}: fragment of {lang} contains spaces: {text!r}")
    check_cells(name, rows, errors, check_format=False)
    return len(rows)


def main():
    partial = "--partial" in sys.argv[1:]
    errors = []
    n_ui = check_keyed("UI_Text.Entities.tsv", UI_TEXT_KEYS, errors, partial)
    n_mail = check_keyed("UI_Text.Entities_MailTexts.tsv", UI_TEXT_MAIL_KEYS, errors, partial)
    n_filter = check_filtering(errors)
    tables = [
        ("UI_Option_Text.Entities.tsv", OPTION_KEYS),
        ("UI_Item_Text.Entities_PartName.tsv",
         table_names("RoboPartInfos.json", "roboPart_Infos", "itemName", PART_NAME_KEYS)),
        ("UI_Item_Text.Entities_PartDesc.tsv", PART_DESC_KEYS),
        ("UI_Item_Text.Entities_UseItem.tsv", USE_ITEM_KEYS),
        ("UI_Skill_Text.Entities_SkillName.tsv",
         table_names("SkillInfos.json", "infos", "skillName", SKILL_KEYS)),
        ("UI_Skill_Text.Entities_SkillDesc.tsv",
         table_names("SkillInfos.json", "infos", "skillName", SKILL_KEYS)),
        ("UI_Text.Entities_Title_Achevements.tsv", ACHIEVEMENT_KEYS),
        ("UI_Text.Entities_Sub_Achevements.tsv", ACHIEVEMENT_KEYS),
        ("UI_Text.Entities_DailyMissions.tsv", DAILY_MISSION_KEYS),
    ] + [(f"UI_Pilot_Text.Entities_{p}.tsv", PILOT_TEXT_KEYS) for p in PILOT_LISTS]
    counts = [(name, check_keyed(name, keys, errors, partial)) for name, keys in tables]
    check_required("UI_Option_Text.Entities.tsv", errors, "{0}", {"{0}"}, skip=FLAG_OPTIONS)
    check_required("UI_Text.Entities_DailyMissions.tsv", errors, "{0}", {"{0}"})
    for p in PILOT_LISTS:
        name = f"UI_Pilot_Text.Entities_{p}.tsv"
        check_required(name, errors, None, {"{0}", "{1}"})
        path = os.path.join(HERE, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f.read().split("\n")[1:], start=2):
                    cells = line.split("\t")
                    if cells[0] == "PilotPassiveDesc":
                        for lang, text in zip(LANGUAGES, cells[1:]):
                            if "{0}" not in text:
                                errors.append(f"{name}:{n} PilotPassiveDesc: {lang} lacks {{0}}")
                    elif cells[0] != "PilotActiveStatDesc" and len(cells) > 1 and PLACEHOLDER.search("".join(cells[1:])):
                        errors.append(f"{name}:{n} {cells[0]}: holds a placeholder the game never fills")
    for e in errors:
        print("ERROR:", e)
    print(f"UI_Text.Entities.tsv: {n_ui} rows; UI_Text.Entities_MailTexts.tsv: {n_mail} rows; UI_Filtering.tsv: {n_filter} rows")
    for name, n in counts:
        print(f"{name}: {n} rows")
    print(f"{0 if errors else 1} passed, {1 if errors else 0} failed ({len(errors)} problems)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
