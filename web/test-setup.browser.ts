import { configure } from "@testing-library/react";

// Pages are lazily loaded chunks; under a full parallel run their first import can take
// longer than the library's 1 s default for findBy/waitFor.
configure({ asyncUtilTimeout: 5000 });
