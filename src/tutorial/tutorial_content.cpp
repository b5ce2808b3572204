// The tutorial's mechs and hints.
#include "tutorial/tutorial_content.hpp"

#include "rules/hex_coord.hpp"
#include "rules/text_format.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Builds the data of the tutorial battle as dictionaries: two complete mechs, and hints taken from
// one constant table. A hint is made in two passes: its row is found by id and turned into a
// dictionary, then the few keys that belong to particular ids are added. The initiative result has
// no row, because its text depends on two totals, so it is assembled apart and both the lookup and
// the id list treat it as a special case. Ids are plain strings that tie the table, the extra keys
// and the id list together, so renaming one means changing it in each of them.
Dict points(int current, int max) {
    return Dict{{"current", current}, {"max", max}};
}

// Rows are filled by position, so the order of the fields is part of the format: neighbouring ints
// that are swapped still compile. The row {"LRM-20", 20, 6, 6, 7, 14, 21, 6, "left_torso"} reads
// as damage 20, heat 6, minimum range 6, ranges 7, 14 and 21, ammo 6.
struct WeaponRow {
    const char* name;
    int damage;
    int heat;
    int min_range; // 0: no "min_range" key
    int short_range;
    int medium_range;
    int long_range;
    int ammo; // 0: no "ammo" key
    const char* location;
};

// Keeps the rows in their order and merges nothing: the two equal Medium Laser rows of the
// player's mech become two entries, so each can be treated as a weapon of its own.
Array weapons(std::initializer_list<WeaponRow> rows) {
    Array list;
    for (const WeaponRow& w : rows) {
        Dict entry{{"name", w.name}, {"damage", w.damage}, {"heat", w.heat}};
        // Of the tutorial's weapons only the LRM-20 gets this key (6). Whoever reads a weapon has
        // to supply a default for the others.
        if (w.min_range > 0) entry.set("min_range", w.min_range);
        entry.set("short_range", w.short_range);
        entry.set("medium_range", w.medium_range);
        entry.set("long_range", w.long_range);
        // Since 0 means that the key is left out, a row cannot describe an ammunition weapon that
        // starts empty; it would look like a laser.
        if (w.ammo > 0) entry.set("ammo", w.ammo);
        entry.set("location", w.location);
        // The entry is moved out and not used again; the next turn of the loop builds a fresh one.
        list.push_back(Value(std::move(entry)));
    }
    return list;
}

// One row of the hint table. Optional keys stay absent when their field is empty.
struct HintRow {
    // Has to be unique: the lookup stops at the first row that matches, so a second row with the
    // same id would never be reached.
    const char* id;
    const char* title;
    const char* content;
    const char* tip;         // nullptr: no "tip"
    // An empty string is not the same as nullptr here. It is written to the dictionary, and the
    // popup takes an empty "button_text" as the sign for its small corner panel without buttons.
    const char* button_text; // nullptr: no "button_text" (the popup's "GOT IT")
    // True makes the popup pause the scene tree and darken the battle. The rows with an empty
    // button text all have false: a paused game with no button would leave the player nothing to
    // press.
    bool blocks_game;
};

// Tests the optional fields for null, not for emptiness. For "select_walk" the button text is "",
// so the key is present and empty; for "deploy_hex" it is nullptr, so the key is absent and the
// popup falls back to its default text.
Dict make_hint(const HintRow& row) {
    Dict hint{{"id", row.id}, {"title", row.title}, {"content", row.content}};
    if (row.tip) hint.set("tip", row.tip);
    if (row.button_text) hint.set("button_text", row.button_text);
    // Written for false as well, so each hint made from the table states it outright.
    hint.set("blocks_game", row.blocks_game);
    return hint;
}

// Lines are separated by "\r\n", as every hint writes them.
#define NL "\r\n"

// The order of the rows is the order in which hint_ids() lists them, so a new hint goes where its
// step comes in the script. Several texts quote numbers held elsewhere, such as the walk of 3 and
// run of 5 hexes and the weapon damages of player_mech(); change both places together.
const HintRow HINTS[] = {
    {"welcome", "🎮 WELCOME TO VORDANE!",
     "Commander, this battle teaches you the basics of mech combat." NL NL
     "You pilot an [color=cyan]Atlas AS7-D[/color], a 100-ton assault mech." NL
     "Your enemy is a [color=red]Hunchback HBK-4G[/color], a 50-ton mech armed with a deadly "
     "[color=orange]AC/20[/color] autocannon.",
     "💡 Follow each step: the tutorial always tells you what to do next.", "LET'S BEGIN!", true},
    {"deployment_explain", "📍 DEPLOYMENT PHASE",
     "Before combat begins, both sides deploy their mechs." NL
     "Your deployment zone is in the [color=cyan]south[/color] of the map." NL NL
     "[color=yellow]1.[/color] Choose a hex to deploy on" NL
     "[color=yellow]2.[/color] Choose the direction your mech faces",
     "💡 A hex with a clear line of sight to the enemy zone lets you fire early.", "DEPLOY MY MECH", true},
    {"deploy_hex", "📍 DEPLOYMENT", "Tap the [color=cyan]highlighted hex[/color] to deploy your Atlas.",
     nullptr, nullptr, false},
    {"deploy_facing", "🧭 CHOOSE FACING",
     "Facing decides where your armor meets the enemy:" NL
     "• [color=green]Front[/color]: the thickest armor" NL "• [color=yellow]Sides[/color]: medium armor" NL
     "• [color=red]Rear[/color]: the thinnest armor" NL NL
     "Choose [color=cyan]NORTH[/color] to face the enemy.",
     "💡 Facing also decides which of your weapons can fire at a target.", nullptr, false},
    {"enemy_deploy", "⚔\uFE0F ENEMY DEPLOYED!",
     "The [color=red]Hunchback[/color] has deployed in the north, facing south toward you." NL NL
     "Combat begins!",
     nullptr, "CONTINUE", true},
    {"initiative_explain", "🎲 INITIATIVE PHASE",
     "Every turn begins with an initiative roll: [color=yellow]2D6[/color] for each side." NL NL
     "• The [color=red]loser[/color] moves first" NL
     "• The [color=green]winner[/color] moves last and can react to the enemy's move",
     "💡 Lighter mechs add +1 for every 5 tons under 100.", "ROLL INITIATIVE", true},
    // "initiative_result" is built from the totals (initiative_result_hint).
    {"movement_types", "🦿 MOVEMENT OPTIONS",
     "[color=green]WALK[/color]: up to 3 hexes, +1 to be hit, you may fire" NL
     "[color=yellow]RUN[/color]: up to 5 hexes, +2 to be hit, you may not fire" NL
     "[color=gray]JUMP[/color]: not available on the Atlas",
     "💡 Choose WALK so you can still fire this turn.", "UNDERSTOOD", false},
    {"select_walk", "🚶 SELECT WALK", "Tap [color=green]WALK[/color] in the movement panel.",
     "⚡ Action required: tap WALK", "", false},
    {"select_hex", "📍 MOVE YOUR MECH",
     "The [color=cyan]highlighted hex[/color] is where to walk." NL "Tap it, then confirm the move.",
     "⚡ Action required: tap the highlighted hex", "", false},
    {"facing_explain", "🧭 FACING DIRECTION",
     "After moving, choose the direction your mech faces." NL NL
     "• Armor is thickest in the [color=green]front[/color] arc and thinnest in the "
     "[color=red]rear[/color]" NL "• Torso weapons fire into the front arc" NL
     "• Arm weapons can also fire to their side",
     "💡 Always try to face the enemy.", "CHOOSE FACING", true},
    {"select_facing", "🧭 FACE THE ENEMY",
     "Tap the direction arrows to turn." NL "Face [color=cyan]NORTH[/color] toward the Hunchback.",
     "⚡ Action required: choose NORTH", "", false},
    {"weapons_explain", "🔫 WEAPON ATTACK PHASE",
     "Your Atlas carries:" NL "• [color=orange]AC/20[/color]: 20 damage, short range" NL
     "• [color=green]2× Medium Laser[/color]: 5 damage each, short range" NL
     "• [color=yellow]LRM-20[/color]: 20 damage, long range" NL
     "• [color=yellow]SRM-6[/color]: 12 damage, short range" NL NL
     "First choose your target, then your weapons.",
     "💡 Every weapon you fire makes heat.", "SELECT TARGET", true},
    {"select_target", "🎯 SELECT TARGET",
     "Tap the [color=red]Hunchback[/color] to target it." NL
     "Your chance to hit depends on the range, your own movement, the target's movement and cover.",
     "⚡ Action required: tap the Hunchback", "", false},
    {"select_weapons", "🔫 SELECT WEAPONS",
     "Tap a weapon's name for details or its switch to select it." NL
     "Pick the [color=orange]AC/20[/color] and the [color=green]Medium Lasers[/color], and watch the "
     "[color=red]heat[/color].",
     "⚡ Action required: then tap FIRE", "", false},
    {"fire_result", "💥 WEAPONS FIRED!",
     "The damage is applied where your shots hit. Hit locations are random: the [color=yellow]torso[/color] "
     "is hit most often, the [color=red]head[/color] rarely, and hits on [color=orange]arms and legs[/color] "
     "can cripple.",
     "💡 The combat log shows every roll.", "", false},
    {"heat_explain", "🌡\uFE0F HEAT MANAGEMENT",
     "Heat builds up from:" NL "• Firing weapons" NL "• Running and jumping" NL NL
     "[color=cyan]Heat sinks[/color] remove heat every turn." NL
     "At [color=red]30 heat[/color] your mech shuts down!",
     "💡 Fire fewer weapons when your heat bar turns orange.", "UNDERSTOOD", true},
    {"enemy_moving", "⚔\uFE0F ENEMY TURN",
     "The [color=red]Hunchback[/color] moves toward you." NL "It will attack next!",
     "💡 Watch where the enemy goes.", "", false},
    {"damage_explain", "🛡\uFE0F DAMAGE & ARMOR",
     "Damage first strips [color=cyan]armor[/color], then [color=orange]internal structure[/color]." NL
     "Damage to the structure can cause [color=red]critical hits[/color]." NL NL
     "• Each body part has its own armor" NL "• Rear armor is thinner than front armor",
     "💡 Long press your own mech to see its damage.", "CONTINUE", true},
    {"end_of_turn", "🏁 END OF TURN 1",
     "Turn 1 is complete!" NL NL "Every turn runs in the same order:" NL
     "[color=cyan]Movement[/color] → [color=orange]Weapons[/color] → [color=red]Physical Attack[/color] → "
     "[color=yellow]Heat[/color]",
     "💡 Tap END next to start the next round.", "CONTINUE", true},
    {"prompt_end_turn", "🔄 END THE ROUND",
     "Tap the [color=yellow]END[/color] button (top left) to advance to the next round.",
     "⚡ Action required: tap END", "", false},
    {"round_2", "🔄 ROUND 2 BEGINS",
     "A new round begins with a new initiative roll." NL NL
     "The round you just played is the core loop of every battle: [color=cyan]initiative[/color], "
     "[color=green]movement[/color], [color=orange]weapons[/color], [color=red]physical attacks[/color] and "
     "[color=yellow]heat[/color].",
     "💡 Build your own lance in the Mech Bay for a real battle.", "FINISH TUTORIAL", true},
    {"approach_enemy", "🦿 GET CLOSE!",
     "Move to a hex next to the enemy: one of the [color=cyan]highlighted hexes[/color].",
     "⚡ Action required: move next to it", "", false},
    {"physical_explain", "👊 PHYSICAL ATTACKS",
     "Next to an enemy your mech can strike with its body:" NL NL
     "• [color=yellow]PUNCH[/color]: uses the arms and hits the upper body, the head included; its damage "
     "grows with your weight" NL
     "• [color=orange]KICK[/color]: uses the legs only, can knock the target down and does more damage",
     "💡 A missed kick can make your own mech fall.", "ATTACK!", true},
    {"do_physical", "👊 MAKE YOUR ATTACK",
     "Tap the [color=red]Hunchback[/color], then [color=yellow]PUNCH[/color] or "
     "[color=orange]KICK[/color]." NL "Try a KICK!",
     "⚡ Action required: punch or kick", "", false},
    {"enemy_shutdown", "🌡\uFE0F ENEMY OVERHEATED!",
     "The [color=red]Hunchback[/color] reached [color=red]32 heat[/color] and shut down!",
     "💡 Heat can beat a mech too.", "", false},
    {"shutdown_explain", "💤 SHUTDOWN MECHANICS",
     "A shut-down mech:" NL "• Cannot move or attack" NL "• Is easy to hit" NL
     "• Cools down and may restart next turn",
     "💡 Strike while it is helpless!", "FINISH IT!", true},
    {"final_attack", "💀 DESTROY THE ENEMY!", "Select the shut-down [color=red]Hunchback[/color] and fire!",
     "⚡ Action required: fire at it", "", false},
    {"ammo_explode", "💥 AMMUNITION EXPLOSION!",
     "Your attack set off the [color=red]Hunchback's AC/20 ammunition[/color]!", "💡 CASE prevents this.", "",
     false},
    {"ammo_explain", "💣 AMMO STORAGE",
     "Stored ammunition can explode when its location is hit or the mech overheats." NL NL
     "• [color=green]CASE[/color] vents the blast out of the mech" NL
     "• Keep ammunition away from the center torso",
     "💡 Place your ammunition with care in the Mech Bay.", "CONTINUE", true},
    {"victory", "🏆 VICTORY! TUTORIAL COMPLETE!",
     "Congratulations, Commander!" NL NL "[color=green]✓[/color] Deployment" NL
     "[color=green]✓[/color] Initiative" NL "[color=green]✓[/color] Movement and facing" NL
     "[color=green]✓[/color] Weapon attacks" NL "[color=green]✓[/color] Physical attacks" NL
     "[color=green]✓[/color] Heat and shutdown" NL "[color=green]✓[/color] Ammunition",
     "💡 You are ready for real battles!", "COMPLETE TUTORIAL", true},
};

#undef NL

// The keys of the table's "other keys" column.
void add_extra_keys(Dict& hint) {
    // The id is read back from the dictionary, so this runs after make_hint() has set it. The
    // branches exclude each other: a hint gets the keys of one branch at most, and an id not named
    // here stays as the table made it.
    const std::string id = hint.get_string("id");
    if (id == "deploy_hex") {
        hint.set("action_required", true);
        // The same hex as PLAYER_START_HEX in the battle controller, written out a second time. If
        // one moves, the other has to follow, or the hint points at a hex other than the one the
        // script uses.
        hint.set("highlight_hex", hex_to_value({6, 12}));
    } else if (id == "deploy_facing") {
        // Only the flag: this hint asks for a direction, so there is no hex to point at.
        hint.set("action_required", true);
    } else if (id == "select_walk") {
        // A plain name for a piece of the battle's interface. The popup does not look it up, so a
        // misspelt name causes no error here.
        hint.set("highlight_ui", "walk_button");
    } else if (id == "select_weapons") {
        hint.set("highlight_ui", "weapon_panel");
    } else if (id == "prompt_end_turn") {
        hint.set("highlight_ui", "end_turn_button");
    } else if (id == "do_physical") {
        hint.set("highlight_ui", "physical_buttons");
    } else if (id == "enemy_moving") {
        // Seconds. The popup runs no timer for this key. The value stays half a second below the
        // controller's ENEMY_MOVEMENT_DELAY of 2.5.
        hint.set("auto_dismiss", 2.0);
    } else if (id == "enemy_shutdown" || id == "ammo_explode") {
        // Half a second below ENEMY_SHUTDOWN_DELAY and AMMO_EXPLOSION_DELAY, which are both 3.5 in
        // the controller.
        hint.set("auto_dismiss", 3.0);
    } else if (id == "round_2" || id == "victory") {
        // Two hints carry this mark, one after the second round begins and one for the victory,
        // and the button text of both speaks of ending the tutorial.
        hint.set("is_final", true);
    }
}

} // namespace

// The player's mech starts unhurt: current equals max at every location, 304 points of armor over
// 152 points of structure.
Dict TutorialContent::player_mech() {
    // The three torso locations have a second entry ending in "_rear", so armor has eleven keys
    // for eight body locations.
    Dict armor{{"head", points(9, 9)},
               {"center_torso", points(47, 47)},
               {"center_torso_rear", points(14, 14)},
               {"left_torso", points(32, 32)},
               {"left_torso_rear", points(10, 10)},
               {"right_torso", points(32, 32)},
               {"right_torso_rear", points(10, 10)},
               {"left_arm", points(34, 34)},
               {"right_arm", points(34, 34)},
               {"left_leg", points(41, 41)},
               {"right_leg", points(41, 41)}};
    // Structure has no rear entries: front and rear armor of a torso cover the same structure.
    // Code that walks the armor keys must not expect "center_torso_rear" to be found here.
    Dict structure{{"head", points(3, 3)},         {"center_torso", points(31, 31)},
                   {"left_torso", points(21, 21)}, {"right_torso", points(21, 21)},
                   {"left_arm", points(17, 17)},   {"right_arm", points(17, 17)},
                   {"left_leg", points(21, 21)},   {"right_leg", points(21, 21)}};
    // The armor and structure dictionaries are moved in, so neither may be used after this
    // statement. The walk of 3 just covers the scripted way from the start hex (6, 12) to
    // MOVEMENT_TARGET_HEX (6, 9), which is three hexes; a lower value would put the target out of
    // walking reach.
    return Dict{{"name", "Atlas AS7-D"},
                {"chassis", "Atlas"},
                {"variant", "AS7-D"},
                {"tonnage", 100},
                {"walk_mp", 3},
                {"run_mp", 5},
                {"jump_mp", 0},
                {"heat_sinks", 20},
                {"armor", std::move(armor)},
                {"structure", std::move(structure)},
                {"weapons", weapons({{"AC/20", 20, 7, 0, 3, 6, 9, 5, "right_torso"},
                                     {"Medium Laser", 5, 3, 0, 3, 6, 9, 0, "left_torso"},
                                     {"Medium Laser", 5, 3, 0, 3, 6, 9, 0, "left_torso"},
                                     {"LRM-20", 20, 6, 6, 7, 14, 21, 6, "left_torso"},
                                     {"SRM-6", 12, 4, 0, 3, 6, 9, 15, "center_torso"}})}};
}

// The enemy starts the battle already worn: 90 of its 116 armor points are left, and only the head
// armor is full.
Dict TutorialContent::enemy_mech() {
    // Current comes first and max second in each pair. With 16 of 20 points on the center torso,
    // one AC/20 hit of 20 there strips the armor and leaves 4 for the structure, where full armor
    // would just have held it.
    Dict armor{{"head", points(8, 8)},
               {"center_torso", points(16, 20)},
               {"center_torso_rear", points(6, 8)},
               {"left_torso", points(10, 14)},
               {"left_torso_rear", points(4, 6)},
               {"right_torso", points(10, 14)},
               {"right_torso_rear", points(4, 6)},
               {"left_arm", points(6, 8)},
               {"right_arm", points(6, 8)},
               {"left_leg", points(10, 12)},
               {"right_leg", points(10, 12)}};
    // Structure is full everywhere, so the earlier wear has gone no deeper than the armor.
    Dict structure{{"head", points(3, 3)},         {"center_torso", points(16, 16)},
                   {"left_torso", points(12, 12)}, {"right_torso", points(12, 12)},
                   {"left_arm", points(8, 8)},     {"right_arm", points(8, 8)},
                   {"left_leg", points(12, 12)},   {"right_leg", points(12, 12)}};
    // The scripted advance from (6, 3) to (6, 8) is five hexes, more than the walk of 4 but within
    // the run of 6. The AC/20 is the one weapon here with ammunition, and the later hints about
    // the ammunition explosion name it, so it has to keep its "ammo" value.
    return Dict{{"name", "Hunchback HBK-4G"},
                {"chassis", "Hunchback"},
                {"variant", "HBK-4G"},
                {"tonnage", 50},
                {"walk_mp", 4},
                {"run_mp", 6},
                {"jump_mp", 0},
                {"heat_sinks", 10},
                {"armor", std::move(armor)},
                {"structure", std::move(structure)},
                {"weapons", weapons({{"AC/20", 20, 7, 0, 3, 6, 9, 5, "right_torso"},
                                     {"Medium Laser", 5, 3, 0, 3, 6, 9, 0, "head"},
                                     {"Small Laser", 3, 1, 0, 1, 2, 3, 0, "left_arm"}})}};
}

// Unlike the mechs and hints, the list is made once, on the first call, and shared by all callers.
// The reference stays good until the program ends, so it may be kept.
const std::vector<std::string>& TutorialContent::hint_ids() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const HintRow& row : HINTS) {
            out.emplace_back(row.id);
            // Puts in the id that has no row, right after the explanation it follows:
            // "initiative_explain" is sixth in the list and "initiative_result" seventh. If the
            // row's id changes, this test stops matching and the result hint silently drops out of
            // the list.
            if (out.back() == "initiative_explain") out.emplace_back("initiative_result");
        }
        return out;
    }();
    return ids;
}

// Answers from the table, apart from the one id that is built from totals. The result belongs to
// the caller, who may change it freely.
Dict TutorialContent::hint(std::string_view id) {
    // Comes before the search because the table would not find this id. Equal totals give the text
    // for a won roll.
    if (id == "initiative_result") return initiative_result_hint(12, 12);
    // Compares the characters, not the pointers, so an id built at run time matches too. The match
    // is exact, upper and lower case included.
    const auto* row =
        std::find_if(std::begin(HINTS), std::end(HINTS), [&](const HintRow& r) { return id == r.id; });
    // An empty dictionary is not an error to the popup: it would show its default title, no text
    // and the default button, without pausing. Callers who want to notice a wrong id have to test
    // for emptiness themselves.
    if (row == std::end(HINTS)) return {};
    Dict out = make_hint(*row);
    add_extra_keys(out);
    return out;
}

// Sets all its keys itself and passes through neither make_hint() nor add_extra_keys(), so a key
// added for this id in either of those would have no effect.
Dict TutorialContent::initiative_result_hint(int player_total, int enemy_total) {
    // 7 against 7 counts as won, 6 against 7 as lost. The title and the last sentence both follow
    // from this one flag, so they cannot disagree.
    const bool won = player_total >= enemy_total;
    std::string content =
        format_text("Your total: [color=cyan]%d[/color]\r\nEnemy total: [color=red]%d[/color]", player_total,
                    enemy_total);
    content += "\r\n\r\nThe winner moves last, after seeing the loser's move.\r\n";
    // The side that moves first is the loser, so a won roll names the enemy here. With 9 against 5
    // the title says that the player won and this line that the enemy moves first.
    content += won ? "The [color=red]enemy[/color] moves first this turn."
                   : "[color=cyan]You[/color] move first this turn.";
    return Dict{{"id", "initiative_result"},
                {"title", won ? "🎲 YOU WON INITIATIVE!" : "🎲 ENEMY WON INITIATIVE"},
                {"content", std::move(content)},
                {"tip", "💡 Moving last is usually an advantage: you see where the enemy went."},
                {"button_text", "START BATTLE"},
                {"blocks_game", true}};
}

} // namespace vordane
