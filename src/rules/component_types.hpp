// The two enums that classify every catalogue record. The integers are stored in saved loadouts and
// travel to the game server inside copies of catalogue records, so the numbering must never change.
#pragma once

namespace vordane {

struct ComponentTypes {
    // The "type" of every catalogue record.
    enum ComponentType : int {
        WEAPON_ENERGY = 0,
        WEAPON_BALLISTIC = 1,
        WEAPON_MISSILE = 2,
        WEAPON_PHYSICAL = 3,
        WEAPON_SPECIAL = 4,
        EQUIPMENT_HEATSINK = 5,
        EQUIPMENT_JUMPJET = 6,
        EQUIPMENT_ECM = 7,
        EQUIPMENT_SENSOR = 8,
        EQUIPMENT_ARMOR = 9,
        EQUIPMENT_AMMO = 10,
        EQUIPMENT_TARGETING = 11,
        EQUIPMENT_SPECIAL = 12,
        ENGINE = 13,
        STRUCTURE = 14,
        GYROSCOPE = 15,
        ACTUATOR = 16,
    };

    // The "category" of a weapon row: the palette group of the loadout editor.
    enum WeaponCategory : int {
        ENERGY = 0,
        BALLISTIC = 1,
        MISSILE = 2,
        PHYSICAL = 3,
    };

    // Energy, ballistic or missile weapon: the types that fire through the weapon rules.
    static constexpr bool is_ranged_weapon_type(int type) {
        return type == WEAPON_ENERGY || type == WEAPON_BALLISTIC || type == WEAPON_MISSILE;
    }
};

} // namespace vordane
