// The loadout browser, root of "scenes/mech_bay_screen": lists the saved loadouts (the loaded player's
// mirror when it holds any, else the store file), shows the one picked, deletes one after a
// confirmation, and hands one to the advanced editor or opens the editor for a new one. Names typed by
// players are shown as plain text, never as markup.
#pragma once

#include "engine/core/ui/item_list.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "frontend/frontend_screen.hpp"

namespace vordane {

class GridContainer;

class MechBayScreen : public FrontendScreen {
  public:
    static constexpr const char* SCENE_PATH = "scenes/mech_bay_screen";

    MechBayScreen();

    // The markup of the details of one entry, and of its components.
    static std::string stats_markup(const Dict& entry);
    static std::string components_markup(const Dict& entry);
    // "⚔" weapon, "▪" ammunition, "◉" heat sink, "⚙" engine, "•" anything else.
    static std::string kind_mark(int component_type);
    static std::string location_title(int location);

    const Dict& view() const { return _view; }
    const std::string& selected_loadout_name() const { return _selected_loadout_name; }
    AcceptDialog* delete_dialog() const { return _delete_dialog; }

    void load_list();
    void select_item(int index);
    void request_delete();
    void edit_selected();

  protected:
    void _ready() override;
    void _apply_orientation(bool portrait) override;

  private:
    void _confirm_delete(const std::string& name);
    void _show_placeholders();

    Dict _view;
    std::string _selected_loadout_name;
    GridContainer* _body = nullptr;
    ItemList* _list = nullptr;
    Label* _mech_name_label = nullptr;
    RichTextLabel* _stats_label = nullptr;
    RichTextLabel* _components_label = nullptr;
    Button* _edit_button = nullptr;
    Button* _delete_button = nullptr;
    AcceptDialog* _delete_dialog = nullptr;
};

} // namespace vordane
