# driving tests
