# menus tests
