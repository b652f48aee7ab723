// The WeaponStore document: the element layout the writer keeps to, round trips to the bit, the
// schema's lexical forms, and the documents the reader refuses (with the element named).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "game/storage/weapons.h"
#include "tests/storage/catalogue_compare.h"

namespace hp::test {
namespace {

// Puts WriteWeaponStore and ReadWeaponStore to the test against literal text, against each other
// and against documents that must be refused. A round trip writes a store, reads the text back and
// compares the two with ExpectSameCatalogue. The tables for single values call ParseXsdInt,
// ParseXsdFloat and ParseXsdBoolean directly. Both store functions answer with an ok flag and an
// error, and an error about an entry gives the path of the element, with the entry counted from 1
// among those of its kind.
constexpr float kFloatInf = std::numeric_limits<float>::infinity();

Weapons NamedWeapon(std::string name) {
  Weapons w;
  w.Name = std::move(name);
  return w;
}

TEST(StorageWeaponsXml, WritesTheElementsInTheirOrderAndLeavesAbsentOnesOut) {
  WeaponAbstract store;
  // Class and powerScale stay empty and have no element in the expected text, while zeros and
  // false are written out.
  Weapons stick = NamedWeapon("Stick");
  stick.Type = "Blade";
  stick.currentPower = 1;
  stick.maxPower = -2;
  stick.damage = 1.5f;
  stick.range = kFloatInf;
  stick.mobility = -kFloatInf;
  stick.accuracy = std::numeric_limits<float>::quiet_NaN();
  // The names differ between the struct and the document here: ammo_Capacity is written as
  // MagazineSize, and buy further down as Bought.
  stick.ammo_Capacity = 1e-7f;
  stick.equiped = true;
  stick.buy = true;
  stick.price = 10;
  store.weapons.sniperWeapons.push_back(NamedWeapon("Lens"));  // written after the melee entry all the same
  store.weapons.meleeWeapons.push_back(stick);

  const WeaponStoreWrite written = WriteWeaponStore(store);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.text,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<WeaponStore>\n"
            "  <Weapons>\n"
            "    <Melee>\n"
            "      <Name>Stick</Name>\n"
            "      <Type>Blade</Type>\n"
            "      <CurrentPower>1</CurrentPower>\n"
            "      <MaxPower>-2</MaxPower>\n"
            "      <Damage>1.5</Damage>\n"
            "      <Range>INF</Range>\n"
            "      <Mobility>-INF</Mobility>\n"
            "      <Accuracy>NaN</Accuracy>\n"
            "      <MagazineSize>1e-07</MagazineSize>\n"
            "      <Equiped>true</Equiped>\n"
            "      <Upgradeable>false</Upgradeable>\n"
            "      <Bought>true</Bought>\n"
            "      <Price>10</Price>\n"
            "    </Melee>\n"
            "    <Sniper>\n"
            "      <Name>Lens</Name>\n"
            "      <CurrentPower>0</CurrentPower>\n"
            "      <MaxPower>0</MaxPower>\n"
            "      <Damage>0</Damage>\n"
            "      <Range>0</Range>\n"
            "      <Mobility>0</Mobility>\n"
            "      <Accuracy>0</Accuracy>\n"
            "      <MagazineSize>0</MagazineSize>\n"
            "      <Equiped>false</Equiped>\n"
            "      <Upgradeable>false</Upgradeable>\n"
            "      <Bought>false</Bought>\n"
            "      <Price>0</Price>\n"
            "    </Sniper>\n"
            "  </Weapons>\n"
            "</WeaponStore>\n");
}

TEST(StorageWeaponsXml, EmptyListsWriteNoElementAndReadBackEmpty) {
  WeaponAbstract none;
  const WeaponStoreWrite empty = WriteWeaponStore(none);
  ASSERT_TRUE(empty.ok);
  // The lists have no wrapper elements of their own, so with six empty lists <Weapons> has no
  // content at all.
  EXPECT_NE(empty.text.find("<Weapons />"), std::string::npos) << empty.text;

  WeaponAbstract pistolsOnly;
  pistolsOnly.weapons.pistolWeapons = {NamedWeapon("A"), NamedWeapon("B")};
  const WeaponStoreWrite written = WriteWeaponStore(pistolsOnly);
  ASSERT_TRUE(written.ok);
  for (const char* absent : {"<Melee>", "<Rifle>", "<Mini>", "<ShotGun>", "<Sniper>"})
    EXPECT_EQ(written.text.find(absent), std::string::npos) << absent;

  for (const WeaponAbstract* store : {&none, &pistolsOnly}) {
    const WeaponStoreRead read = ReadWeaponStore(WriteWeaponStore(*store).text);
    ASSERT_TRUE(read.ok) << read.error;
    ExpectSameCatalogue(read.store, *store);
  }
}

TEST(StorageWeaponsXml, ARoundTripKeepsEveryValue) {
  WeaponAbstract store;
  auto add = [&](std::vector<Weapons>& list, Weapons w) { list.push_back(std::move(w)); };
  Weapons odd = NamedWeapon("Épée 日本刀 🗡️");
  // Markup characters need escaping, and "]]>" may not stand as it is in XML text.
  odd.Class = "<&> \"quoted\" 'single' ]]>";
  // An XML reader turns a raw carriage return and line feed into one line feed, so the carriage
  // return survives only if it is written as a character reference. The padding must not be
  // trimmed either.
  odd.Type = "  padded\tand\r\nbroken  ";
  // A single space is a value and must not be taken for an absent element.
  odd.powerScale = " ";
  odd.currentPower = INT_MIN;
  odd.maxPower = INT_MAX;
  odd.damage = kFloatInf;
  odd.range = -kFloatInf;
  odd.mobility = std::numeric_limits<float>::quiet_NaN();
  odd.accuracy = -0.f;
  odd.ammo_Capacity = std::numeric_limits<float>::denorm_min();
  odd.equiped = odd.Upgradeable = odd.buy = true;
  odd.price = -1;
  add(store.weapons.meleeWeapons, odd);
  Weapons extremes = NamedWeapon("x");
  extremes.damage = std::numeric_limits<float>::max();
  extremes.range = std::numeric_limits<float>::lowest();
  extremes.mobility = std::numeric_limits<float>::min();
  extremes.accuracy = 0.1f;
  // 2^24 + 1 has no float of its own, so the literal becomes 16777216, the value that has to come
  // back.
  extremes.ammo_Capacity = 16777217.f;
  add(store.weapons.pistolWeapons, extremes);
  // The entry has no name and still needs its element, or the rifle list would come back one
  // shorter.
  add(store.weapons.rifleWeapons, Weapons{});  // an entry with nothing but defaults
  add(store.weapons.miniWeapons, NamedWeapon("Mini"));
  add(store.weapons.shotWeapons, NamedWeapon("Shot"));
  add(store.weapons.sniperWeapons, NamedWeapon("Sniper 1"));
  add(store.weapons.sniperWeapons, NamedWeapon("Sniper 2"));

  const WeaponStoreWrite written = WriteWeaponStore(store);
  ASSERT_TRUE(written.ok) << written.error;
  const WeaponStoreRead read = ReadWeaponStore(written.text);
  ASSERT_TRUE(read.ok) << read.error;
  ExpectSameCatalogue(read.store, store);
  // Written once more, the document is the same to the byte.
  EXPECT_EQ(WriteWeaponStore(read.store).text, written.text);
}

TEST(StorageWeaponsXml, ReadsTheSchemaFormsOfNumbersAndBooleans) {
  struct IntCase {
    const char* text;
    bool ok;
    int value;
  };
  // White space around the number is dropped, but not inside it. A value out of range is refused
  // and not clamped: 2147483647 passes and 2147483648 does not.
  for (IntCase c : {IntCase{"42", true, 42},
                    {"+7", true, 7},
                    {"-0", true, 0},
                    {" \t\n12\r ", true, 12},
                    {"-2147483648", true, INT_MIN},
                    {"2147483647", true, INT_MAX},
                    {"2147483648", false, 0},
                    {"1.0", false, 0},
                    {"", false, 0},
                    {"+", false, 0},
                    {"+-1", false, 0},
                    {"0x10", false, 0},
                    {"1 2", false, 0}}) {
    int value = 0;
    EXPECT_EQ(ParseXsdInt(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }

  struct FloatCase {
    const char* text;
    bool ok;
    float value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Overflow is accepted here, unlike for integers: 1e39 is beyond the largest float, about
  // 3.4e38, and becomes infinity. -0.000001e-40 is -1e-46, less than half the smallest float above
  // zero, so it becomes zero with its sign kept. "inf", "nan", "Infinity" and "0x1p3" are forms
  // that strtof takes and the schema does not, so a parser that relies on strtof has to sort them
  // out first.
  for (FloatCase c : {FloatCase{"1.5", true, 1.5f},
                      {"-0", true, -0.f},
                      {".5", true, 0.5f},
                      {"5.", true, 5.f},
                      {"+2E3", true, 2000.f},
                      {"1e-3", true, 0.001f},
                      {" 3 ", true, 3.f},
                      {"INF", true, kFloatInf},
                      {"+INF", true, kFloatInf},
                      {"-INF", true, -kFloatInf},
                      {"NaN", true, nan},
                      // beyond the float range: rounded to infinity or zero, sign kept
                      {"1e39", true, kFloatInf},
                      {"-1e400", true, -kFloatInf},
                      {"1e-50", true, 0.f},
                      {"-0.000001e-40", true, -0.f},
                      {"inf", false, 0},
                      {"nan", false, 0},
                      {"-NaN", false, 0},
                      {"Infinity", false, 0},
                      {"0x1p3", false, 0},
                      {"1e", false, 0},
                      {"e5", false, 0},
                      {".", false, 0},
                      {"", false, 0},
                      {"1,5", false, 0},
                      {"1.5f", false, 0}}) {
    float value = 0.f;
    EXPECT_EQ(ParseXsdFloat(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      // SameFloat and not EXPECT_EQ, because NaN is unequal to itself and -0 equals 0.
      EXPECT_TRUE(SameFloat(value, c.value)) << c.text << " read as " << value;
    }
  }

  struct BoolCase {
    const char* text;
    bool ok;
    bool value;
  };
  for (BoolCase c : {BoolCase{"true", true, true},
                     {"false", true, false},
                     {"1", true, true},
                     {"0", true, false},
                     {" true\n", true, true},
                     {"True", false, false},
                     {"yes", false, false},
                     {"", false, false}}) {
    // Starting from the opposite value shows up a parser that accepts the text and forgets to
    // store the result.
    bool value = !c.value;
    EXPECT_EQ(ParseXsdBoolean(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(StorageWeaponsXml, MissingElementsKeepDefaultsAndUnknownOnesArePassedOver) {
  // Unknown elements stand at three levels: Note in the root, Grenade among the kinds and Scope
  // inside an entry. The two rifles are separated by a melee entry and must still end up in one
  // list, in order.
  const WeaponStoreRead read = ReadWeaponStore(R"(<?xml version="1.0"?>
<WeaponStore xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Note>kept by a later version</Note>
  <Weapons>
    <Rifle><Name>R1</Name><Scope>4x</Scope><Price>5</Price></Rifle>
    <Melee><Damage>2</Damage></Melee>
    <Rifle><Name><![CDATA[R<2>]]></Name></Rifle>
    <Grenade><Name>not a kind we know</Name></Grenade>
  </Weapons>
</WeaponStore>)");
  ASSERT_TRUE(read.ok) << read.error;
  const WeaponsType& w = read.store.weapons;
  ASSERT_EQ(w.rifleWeapons.size(), 2u);
  EXPECT_EQ(w.rifleWeapons[0].Name, "R1");
  // Price follows the unknown Scope, so skipping an element must not end the reading of its entry.
  EXPECT_EQ(w.rifleWeapons[0].price, 5);
  EXPECT_EQ(w.rifleWeapons[1].Name, "R<2>");
  ASSERT_EQ(w.meleeWeapons.size(), 1u);
  Weapons expected;
  expected.damage = 2.f;
  ExpectSameWeapon(w.meleeWeapons[0], expected, "melee");
  EXPECT_TRUE(w.pistolWeapons.empty() && w.miniWeapons.empty() && w.shotWeapons.empty() && w.sniperWeapons.empty());
}

// The Latin-1 text is split after \xE9 because the "e" that follows is itself a hex digit and
// would be taken into the escape.
TEST(StorageWeaponsXml, ReadsOtherEncodingsIntoUtf8) {
  // "Épée" in Latin-1, as its declaration says, and in UTF-16 with a byte order mark.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><WeaponStore><Weapons><Melee><Name>\xC9p\xE9"
      "e</Name></Melee></Weapons></WeaponStore>";
  // This one has no XML declaration, so the byte order mark alone tells the encoding. The units
  // are in the byte order of the machine, and the mark is stored the same way.
  const std::u16string text16 = u"\uFEFF<WeaponStore><Weapons><Melee><Name>Épée</Name></Melee></Weapons></WeaponStore>";
  // Each unit takes two bytes. The length is passed because the ASCII letters contain zero bytes,
  // at which a plain C string would end.
  const std::string utf16(reinterpret_cast<const char*>(text16.data()), text16.size() * 2);
  for (const std::string& doc : {latin1, utf16}) {
    const WeaponStoreRead read = ReadWeaponStore(doc);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.store.weapons.meleeWeapons.size(), 1u);
    EXPECT_EQ(read.store.weapons.meleeWeapons[0].Name, "Épée");
  }
}

TEST(StorageWeaponsXml, RefusesWhatIsNotACatalogueAndSaysWhere) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // The first row reaches Melee[2] because the empty <Melee/> counts as an entry, and it fails on
  // the second Damage although the first was good. The entity in the DOCTYPE row would expand to
  // just 50 characters, five times ten; it is the declaration itself that is refused.
  const Case cases[] = {
      {"a bad number",
       "<WeaponStore><Weapons><Melee/><Melee><Damage>1</Damage><Damage>abc</Damage></Melee></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Melee[2]/Damage: \"abc\" is not a float"},
      {"a bad int", "<WeaponStore><Weapons><Sniper><Price>12.5</Price></Sniper></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Sniper[1]/Price: \"12.5\" is not an int"},
      {"a bad boolean", "<WeaponStore><Weapons><ShotGun><Bought>yes</Bought></ShotGun></Weapons></WeaponStore>",
       "WeaponStore/Weapons/ShotGun[1]/Bought: \"yes\" is not a boolean"},
      {"an element inside a value", "<WeaponStore><Weapons><Mini><Name>a<b/>c</Name></Mini></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Mini[1]/Name: an element <b>"},
      {"a name that is not UTF-8",
       "<WeaponStore><Weapons><Pistol><Name>\xFF\xFE</Name></Pistol></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Pistol[1]/Name: the text is not UTF-8"},
      {"a control character", "<WeaponStore><Weapons><Pistol><Class>&#1;</Class></Pistol></Weapons></WeaponStore>",
       "WeaponStore/Weapons/Pistol[1]/Class"},
      {"entities of the file's own",
       "<?xml version=\"1.0\"?><!DOCTYPE WeaponStore [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
       "<WeaponStore><Weapons><Melee><Name>&b;</Name></Melee></Weapons></WeaponStore>",
       "document type declaration"},
      {"an external entity", "<!DOCTYPE WeaponStore SYSTEM \"file:///etc/passwd\"><WeaponStore/>",
       "document type declaration"},
      {"cut short", "<WeaponStore><Weapons><Melee><Name>Stick</Name>", "not well-formed XML at line 1"},
      {"another root", "<Inventory/>", "the root element is <Inventory>, not <WeaponStore>"},
      {"two roots", "<WeaponStore/><WeaponStore/>", "a second root element"},
      {"nothing", "", "not well-formed XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WeaponStoreRead read = ReadWeaponStore(c.text);
    EXPECT_FALSE(read.ok);
    // A part of the message is enough, so an expected text may give just the place or the
    // beginning of the reason.
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

TEST(StorageWeaponsXml, RefusesToWriteTextThatWouldNotReadBack) {
  // The two-byte sequence begun by C3 lacks its second byte, and ED A0 80 would be U+D800, which
  // UTF-8 does not allow.
  for (const char* bad : {"\x01", "ok\xC3", "\xED\xA0\x80"}) {  // a control, a cut sequence, a surrogate
    WeaponAbstract store;
    // The good entry comes first so that the error has to name the second one, Rifle[2].
    store.weapons.rifleWeapons = {NamedWeapon("fine"), NamedWeapon(bad)};
    const WeaponStoreWrite written = WriteWeaponStore(store);
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find("WeaponStore/Weapons/Rifle[2]/Name"), std::string::npos) << written.error;
  }
}

}  // namespace
}  // namespace hp::test
