// The weapon table.
#include "fight/weapons.h"

#include <QStringList>

namespace dustmire {

namespace {

// Joins the given lines with CR LF between them, so a description's lines are split by "\r\n" with
// none after the last; an empty list gives an empty text.
QString joinLines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

// Builds the table in the order listed here, so a weapon's place in the array is its index. In
// each entry, the first two numbers match the lowest and highest damage that its own description
// states. Editing a number without its text, or the other way round, lets the two disagree.
std::array<Weapon, weaponCount> makeCatalogue() {
    return {{
        {10, 16, 1,
         joinLines({
             QStringLiteral("Средний пистолет (хотя многим нравится)"),
             QStringLiteral("Юзается больше в начале игры. Относится к пистолетам ;-)"),
             QStringLiteral("Убойная сила -"),
             QStringLiteral("от 10"),
             QStringLiteral("до 16"),
             QStringLiteral("Стреляет патронами 44 калибра, патронов в магазине - 8, Весит 4, "
                            "требует 5 ОД для выстрела, стоит в среднем 800 постъядерных "
                            "буказоидов"),
         })},
        {5, 10, 1,
         joinLines({
             QStringLiteral("Пистолет - Хуже нет ;)"),
             QStringLiteral("Минимум урона - 5"),
             QStringLiteral("Максимум - 10"),
             QStringLiteral(
                 "Вообщем он тут больше для прикола, из него Чужого Вам не завалить ;-)"),
         })},
        {10, 22, 1,
         joinLines({
             QStringLiteral("Пистолет лазерный!"),
             QStringLiteral("Минимум урона - 10"),
             QStringLiteral("Максимум - 22"),
             QStringLiteral("По моему мнению тоже отстой, в игре я его не использовал... Но из "
                            "него по Чужому вполне можно пострелять..."),
             QStringLiteral("Весит - 4, патроны - маленькие енергоячейки, 12 зарядов в магазине, "
                            "Выстрел неприцельно - 5 ОД, стоит в среднем - 1400"),
         })},
        {22, 32, 2,
         joinLines({
             QStringLiteral("Пистолет Гаусса SIC!"),
             QStringLiteral("По моему мнению, одно из лучших оружий в игре :)"),
             QStringLiteral("Минимум урона - 22"),
             QStringLiteral("Максимум - 32"),
             QStringLiteral("Стреляет сквозь броню, выстел - 4 ОД!, весит - 5, зарядов в магазине "
                            "- 12, отосится к РУЧНОМУ ОРУЖИЮ!, патроны - 2мм, стоит в среднем - "
                            "5250"),
         })},
        {8, 16, 0,
         joinLines({
             QStringLiteral("Винтовка (Assault Rifle)"),
             QStringLiteral("Просто винтовка, не лучше и не хуже... Пострелять можно."),
             QStringLiteral("Минимум урона - 8"),
             QStringLiteral("Максимум - 16"),
             QStringLiteral("Может стрелять очередью - 6 ОД, одиночный выстел - 5 ОД!, весит - 8, "
                            "зарядов в магазине - 50, патроны - 5мм, стоит в среднем - 1300"),
         })},
        {35, 45, 3,
         joinLines({
             QStringLiteral("Снайперка!!"),
             QStringLiteral("Из ручного оружия одна из самых лучших - отличная дальность и "
                            "нормальные повреждения!"),
             QStringLiteral("Минимум урона - 35"),
             QStringLiteral("Максимум - 45"),
             QStringLiteral("Урон больше, чем у пистолета гаусса, но броню не пробивает (думайте, "
                            "что лучше). Выстел - 6, весит - 8, зарядов в магазине - 7, патроны - "
                            ".223, стоит в среднем - 2200"),
         })},
    }};
}

} // namespace

// Built on the first call only, and the language makes that first build thread-safe; every later
// call returns the same array, which lives until the program ends. strongestHit scans this table,
// so changing a damage range shifts the Health values that fightOverflows reports. For example, a
// weapon with dmgMin 35 and dmgMax 45 counts as a hit of 35 + (45 - 35 - 1) = 44.
const std::array<Weapon, weaponCount>& weaponCatalogue() {
    static const std::array<Weapon, weaponCount> catalogue = makeCatalogue();
    return catalogue;
}

} // namespace dustmire
