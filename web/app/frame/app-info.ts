// Product identity and build settings of the front end, kept in one place.
import product from "../../../config/product.json";

export const productName: string = product.productName;
export const appVersion: string = product.version;

// The remote administration service; a build may point it elsewhere with
// VITE_TOLVANE_CLOUD_API_BASE_URL (scheme, host and the path "/").
export const cloudApiBaseUrl: string =
  import.meta.env.VITE_TOLVANE_CLOUD_API_BASE_URL || "https://admin.tolvane.com/";
