// The server's functions for the pages of ~APP~, through the proxy that the REST server
// serves as ServerFunctions.js.
angular.module('datasnap', []).factory('datasnap', [function () {
    var connectionInfo = {host: '~HOST~', port: '~PORT~', authentication: null, pathPrefix: ''};
    var server = new ~CLASSNAME~(connectionInfo);
    return {
        ReverseString: function (value) {
            return server.ReverseString(value);
        }
    };
}]);
